// The totals: every call of SUM, AVG, MIN, MAX and COUNT in a template and its running value.
//
// A call in a band (a footer, a group footer) counts the records of its data band and starts
// again after its band has printed. A call in a page or column footer counts what the page
// (column) shows, and a page break may move output that was already counted: a kept block
// goes to the next page with its records. So these contributions are kept in a ledger,
// numbered in sequence from the start of the page; at a break the totals are rewound to the
// number where the moved output began, the footer prints them, and the contributions after
// that number are counted again on the new page.
#pragma once

#include <cstdint>
#include <vector>

#include "report/expr/expr.h"
#include "report/expr/operations.h"

namespace ventor::report::fill {

class TotalsLedger {
 public:
  enum class Scope : uint8_t {
    Band,    // reset after the band that holds the call
    Page,    // a page footer's: the page's records
    Column,  // a column footer's: the column's records
    Never,   // outside bands: never reset
  };

  // The call sites, in the order of the program's aggregates (their ids). Flag 1 counts the
  // records of an invisible data band too; flag 2 makes a running total, never reset.
  void addSite(AggregateFunction function, ExprId argument, int flags, Scope scope);
  bool running(int site) const { return sites_[static_cast<size_t>(site)].flags & 2; }
  size_t size() const { return sites_.size(); }
  Value value(int site) const { return sites_[static_cast<size_t>(site)].acc.result(sites_[static_cast<size_t>(site)].function); }

  // A record of a data band, counted by the given sites; `evaluate` gives a site's argument.
  template <class Evaluate>
  void feed(const std::vector<int>& sites, bool visible, Evaluate&& evaluate, const Locale& loc) {
    for (int id : sites) {
      Site& site = sites_[static_cast<size_t>(id)];
      if (!visible && !(site.flags & 1)) continue;
      Value v;
      if (site.function == AggregateFunction::Count) site.acc.addRecord();
      else site.acc.add(v = evaluate(site.argument), loc);
      if (site.scope == Scope::Page || site.scope == Scope::Column) log_.push_back({id, std::move(v)});
    }
  }
  // The band holding these sites has printed.
  void reset(const std::vector<int>& sites);

  // The sequence number of the next contribution to page and column totals.
  int64_t seq() const { return base_ + static_cast<int64_t>(log_.size()); }
  // Page and column totals as they were at moveSeq, for the footers of a break.
  void rewind(int64_t moveSeq, const Locale& loc);
  // The scope's footer has printed: its totals start again at moveSeq (running totals go on).
  void restart(Scope scope, int64_t moveSeq);
  // What came after moveSeq counts again, on the new page (column).
  void replay(int64_t moveSeq, const Locale& loc);

 private:
  struct Site {
    AggregateFunction function = AggregateFunction::Sum;
    ExprId argument = -1;
    int flags = 0;
    Scope scope = Scope::Band;
    Accumulator acc;
    Accumulator base;  // page and column totals: the state where the page (column) began
  };
  struct Entry {
    int site = -1;
    Value value;
  };
  void take(const Entry& e, const Locale& loc);

  std::vector<Site> sites_;
  std::vector<int> flowSites_;  // the sites of page and column footers
  std::vector<Entry> log_;
  int64_t base_ = 0;            // the sequence number of log_[0]: where the page began
  int64_t columnStart_ = 0;     // the sequence number where the page column began
};

}  // namespace ventor::report::fill
