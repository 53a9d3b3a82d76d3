// The real drawings as scenes: the DXF import of the zemsnap host, compiled
// here against the internal library so that one program can hold the
// reference tools and the drawings. Built when the host's importer and
// dxflib are there (ZEMREF_HAVE_DRAWINGS is then defined for users).
#pragma once

#include <string>
#include <vector>

#include "reference/ZemReferenceHost.h"

namespace zemref {

struct Drawing {
    std::string name;  // file name
    Scene scene;       // points, polylines and (when asked for) arcs; no tracking points
    D_RECT extent{0.0, 0.0, 0.0, 0.0};
};

// The folder the test programs get through ZEMSNAP_DRAWINGS (empty when unset).
std::string DrawingsFolder();

// Every *.dxf / *.DXF file of the folder (only the one named onlyName when
// that is not empty), by name; a file the importer refuses is left out and
// named in *pRefused. Arcs and circles come in chords, or with bArcs as arcs
// (the scene's, as CZemHostArc reports them).
std::vector<Drawing> LoadDrawings(const std::string& folder, std::vector<std::string>* pRefused,
                                  const std::string& onlyName = std::string(), bool bArcs = false);

}  // namespace zemref
