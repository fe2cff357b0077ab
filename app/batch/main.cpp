// tervano-batch: the unattended run without a window.
int main() { return 0; }
