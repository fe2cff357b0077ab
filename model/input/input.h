// Readers of the input files. Each works on the model state.
#pragma once

namespace tervano {

void Read_main();              // "main.1", once per run, echoed to the log
void Read_initial_ages();      // "age.0" into the age map
void Read_cover();             // "cov_all.%d" of year - 1, and the type shares
void Read_factors();           // every "sc1gr%d.fil", once per run
void Update_drivers();         // the changing factors' yearly files
void Read_locspec();           // "locspec%d.fil"
void Read_regression();        // "alloc1.reg"
void Read_neigh_regression();  // "alloc2.reg"
void Read_allow();             // "allow.txt"
void Read_region();            // the chosen region file
void Read_demand();            // the demand scenario and "demand.%d"

}  // namespace tervano
