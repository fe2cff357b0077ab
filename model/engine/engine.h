// The allocation engine: suitability, allocation pass, demand comparison,
// land-use history and neighbourhood enrichment.
#pragma once

namespace tervano {

void Calc_prob();        // probability map per cover type
void Allocate();         // one allocation pass
void Reset_iteration();  // iteration variables to 0.5 at the start of a year
void Compare_demand();   // areas against demand, iteration variables, deviations
void Update_age();       // initial age map (year 0) or the yearly update
void Calc_neigh();       // "neighmat.txt" and the neighbourhood grids

}  // namespace tervano
