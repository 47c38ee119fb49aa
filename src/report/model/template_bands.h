// How the bands of one report page are tied together.
//
// In the file all bands are siblings under the page; which header, footer and group bands
// belong to which data band, and which data band is the detail of which, follows from the
// band types and their design order (`Band::top`, ties in file order):
//  - a level-n data band (n > 1) is the detail of the nearest level n-1 data band above it;
//  - a data header belongs to the nearest data band below it (group headers in between are
//    skipped), a data footer to the nearest data band above it;
//  - consecutive group headers directly above a data band form its groups, the topmost
//    outermost; group footers below it close them innermost first;
//  - child bands hang only on the `Child` attribute of their parent;
//  - title, summary, page and column header/footer and overlay belong to the page.
// Bands are named here by their index in `ReportPage::bands`, so the structure stays valid
// when the page is copied.
#pragma once

#include <vector>

#include "report/model/template.h"

namespace ventor::report {

struct GroupBands {
  int header = -1;  // GroupHeader band
  int footer = -1;  // its GroupFooter band, -1 when it has none
};

struct DataBandNode {
  int band = -1;    // the data band
  int level = 1;    // 1 = master ... 6
  int master = -1;  // index into BandStructure::dataBands of the band it is a detail of
  int header = -1;  // Header band, -1 when none
  int footer = -1;  // Footer band, -1 when none
  std::vector<GroupBands> groups;  // outermost first
  std::vector<int> details;        // indices into BandStructure::dataBands, design order
};

struct BandStructure {
  // Page-level bands (the first of each type in design order), -1 when absent.
  int reportTitle = -1, reportSummary = -1, pageHeader = -1, pageFooter = -1;
  int columnHeader = -1, columnFooter = -1, overlay = -1;
  std::vector<DataBandNode> dataBands;  // every data band, in design order
  std::vector<int> roots;               // indices into dataBands of the bands without a master
  // For every band of the page: the index of its child band, -1 when none (cycles and
  // missing names are cut off with a diagnostic).
  std::vector<int> childOf;
  // Bands that nothing prints: headers, footers and group bands without a data band, child
  // bands no band names, page-level bands beyond the first of their type.
  std::vector<int> unbound;

  // The node of a data band given by its index in ReportPage::bands; null if it is none.
  const DataBandNode* nodeOfBand(int bandIndex) const;
  // The data band a header, footer, group header or group footer band belongs to (index
  // into dataBands), -1 if none.
  int ownerOf(int bandIndex) const;
};

// Derives the structure. Never fails; what does not fit the rules goes to `unbound` with
// a diagnostic.
BandStructure deriveBandStructure(const ReportPage& page, std::vector<Diagnostic>* diagnostics = nullptr);

// The indices of the page's bands sorted by design position (top, then file order).
std::vector<int> bandsInDesignOrder(const ReportPage& page);

}  // namespace ventor::report
