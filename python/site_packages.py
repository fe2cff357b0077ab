"""Prints the folder under an install prefix where Debian's python3 finds packages."""
import os
import site
import sys

prefix = os.path.abspath(os.path.expanduser(sys.argv[1]))
version = f"{sys.version_info.major}.{sys.version_info.minor}"
if prefix == os.path.abspath(site.getuserbase()):
    print(site.getusersitepackages())
elif prefix == "/usr":
    print("/usr/lib/python3/dist-packages")
else:
    print(f"{prefix}/lib/python{version}/dist-packages")
