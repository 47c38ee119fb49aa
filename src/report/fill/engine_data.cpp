// Data bands: their records, the header and footer of a run, groups, and the totals the
// records feed.
#include "report/fill/engine.h"

namespace ventor::report::fill {

// One run of a data band over its dataset (or over its RowCount when it has none).
struct Engine::DataRun {
  DataNode& n;
  const Band& band;
  const Band* header;
  const Band* footer;
  DataSet* ds;
  bool any = false;              // a record has printed
  int headerKeep = 0;            // KeepHeader: the header with the first record
  int rowKeep = 0;               // KeepFooter: the last record with the footer
  bool headerReprinted = false;  // the header prints again at the top of new pages
  int64_t lastRow = -1;          // the last record printed
};

bool Engine::rowVisible(DataNode& n) {
  if (n.filter < 0) return true;
  band_ = &out_.cp->page->bands[static_cast<size_t>(n.band)].name;
  return test(n.filter, nullptr);
}

bool Engine::sameValue(const Value& a, const Value& b) {
  try {
    return equal(a, b, locale());
  } catch (const EvalError&) {
    return a == b;
  }
}

bool Engine::detailsEmpty(const DataNode& n) {
  for (int d : n.details) {
    DataNode& dn = out_.cp->nodes[static_cast<size_t>(d)];
    if (dn.missing) continue;
    if (!dn.ds) {
      if (dn.rowCount > 0) return false;
      continue;
    }
    for (dn.ds->first(); !dn.ds->eof(); dn.ds->next()) {
      if (rowVisible(dn)) return false;
      if (dn.filter < 0) break;
    }
  }
  return true;
}

// The record passes the band's filter, and has details to show unless it prints without.
bool Engine::recordPrints(DataNode& n, const Band& b) {
  return rowVisible(n) && (b.printIfDetailEmpty || n.details.empty() || !detailsEmpty(n));
}

void Engine::openGroups(DataNode& n, size_t from) {
  n.line = 0;  // [Line] counts the records of a group
  for (size_t g = from; g < n.groups.size(); ++g) {
    GroupNode& gn = n.groups[g];
    gn.last = evaluate(gn.condition);
    gn.records = 0;
    ++epoch_;
    const Band& hb = *out_.cp->bands[static_cast<size_t>(gn.header)].band;
    if (hb.keepTogether) gn.keep = out_.keeps.open(true, totals_.seq());
    emit(gn.header);
    ++outlineLevel_;
    if (hb.reprintOnNewPage) out_.reprints.push_back(gn.header);
  }
}

void Engine::closeGroups(DataNode& n, size_t from) {
  for (size_t g = n.groups.size(); g-- > from;) {
    GroupNode& gn = n.groups[g];
    const Band* footer = gn.footer >= 0 ? &out_.cp->page->bands[static_cast<size_t>(gn.footer)] : nullptr;
    if (footer && footer->hideIfSingleDataRecord && gn.records == 1) resetAfter(gn.footer);  // its totals end with the group
    else if (footer) emit(gn.footer);
    --outlineLevel_;
    if (out_.cp->bands[static_cast<size_t>(gn.header)].band->reprintOnNewPage) removeReprint(gn.header);
    if (gn.keep) {
      out_.keeps.close(gn.keep);
      gn.keep = 0;
    }
  }
}

// The first group whose condition changed with this record (the number of groups when none
// did); the groups from it on are closed, their footers showing the last record.
size_t Engine::closeEndedGroups(DataRun& run, int64_t row) {
  DataNode& n = run.n;
  if (n.groups.empty()) return 0;
  if (!run.any) return 0;
  size_t changed = n.groups.size();
  for (size_t g = 0; g < n.groups.size(); ++g) {
    if (!sameValue(evaluate(n.groups[g].condition), n.groups[g].last)) {
      changed = g;
      break;
    }
  }
  if (changed < n.groups.size()) {
    if (run.ds) run.ds->seek(run.lastRow);
    closeGroups(n, changed);
    if (run.ds) run.ds->seek(row);
  }
  return changed;
}

// Before the first record: the run's header.
void Engine::openRun(DataRun& run) {
  if (!run.header) return;
  if (run.band.keepHeader) run.headerKeep = out_.keeps.open(true, totals_.seq());
  emit(run.n.header);
  if (run.header->reprintOnNewPage && run.header->visible) {
    out_.reprints.push_back(run.n.header);
    run.headerReprinted = true;
  }
}

// One record: counted, fed to the totals, printed with its details (and its footer, when the
// band prints one after each record).
void Engine::printRecord(DataRun& run, int nodeIndex) {
  DataNode& n = run.n;
  const Band& b = run.band;
  for (GroupNode& gn : n.groups) ++gn.records;
  ++n.line;
  ++n.lineAll;
  if (run.footer && b.keepFooter) run.rowKeep = out_.keeps.open(false, totals_.seq());
  const int togetherKeep = b.keepTogether ? out_.keeps.open(true, totals_.seq()) : 0;
  // The band's handlers run before its record is counted: a record they hide counts as a
  // hidden one.
  CompiledBand& cb = out_.cp->bands[static_cast<size_t>(n.band)];
  scriptBefore(cb);
  const int64_t feedSeq = totals_.seq();
  feed(n, cb.visible);
  emit(n.band, feedSeq);
  if (run.headerKeep) {
    out_.keeps.close(run.headerKeep);
    run.headerKeep = 0;
  }
  ++outlineLevel_;
  for (int d : n.details) {
    runData(d);
    currentNodes_.back() = nodeIndex;
  }
  --outlineLevel_;
  if (run.footer && b.footerAfterEach) emit(n.footer);
  if (togetherKeep) out_.keeps.close(togetherKeep);
}

// After the last record: the groups' and the run's footers, the last record kept with the
// footer (KeepFooter); at the last record, which the footers show.
void Engine::closeRun(DataRun& run) {
  if (run.ds && run.lastRow >= 0) run.ds->seek(run.lastRow);
  closeGroups(run.n, 0);
  if (run.rowKeep) {
    if (Keep* k = out_.keeps.find(run.rowKeep)) k->active = true;
  }
  if (run.footer && !run.band.footerAfterEach) emit(run.n.footer);
  if (run.rowKeep) out_.keeps.close(run.rowKeep);
  if (run.headerReprinted) removeReprint(run.n.header);
}

void Engine::runData(int nodeIndex) {
  CPage& cp = *out_.cp;
  DataNode& n = cp.nodes[static_cast<size_t>(nodeIndex)];
  if (n.missing) return;
  const Band& b = cp.page->bands[static_cast<size_t>(n.band)];
  const int64_t virtualRows = n.ds ? 0 : n.rowCount;
  if (!n.ds && virtualRows <= 0) return;
  DataRun run{n, b, n.header >= 0 ? &cp.page->bands[static_cast<size_t>(n.header)] : nullptr,
              n.footer >= 0 ? &cp.page->bands[static_cast<size_t>(n.footer)] : nullptr, n.ds};

  n.line = 0;
  ++epoch_;
  int64_t virtualRow = 0;
  currentNodes_.push_back(nodeIndex);
  if (run.ds) run.ds->first();
  auto advance = [&] {
    if (run.ds) run.ds->next();
    else ++virtualRow;
  };
  while (run.ds ? !run.ds->eof() : virtualRow < virtualRows) {
    const int64_t row = run.ds ? run.ds->rowNo() : virtualRow;
    if (!recordPrints(n, b)) {
      advance();
      continue;
    }
    if (run.rowKeep) {
      out_.keeps.close(run.rowKeep);
      run.rowKeep = 0;
    }
    const size_t changed = closeEndedGroups(run, row);
    if (!run.any) openRun(run);
    if (changed < n.groups.size()) openGroups(n, changed);
    run.any = true;
    run.lastRow = row;
    printRecord(run, nodeIndex);
    advance();
  }
  if (run.any) closeRun(run);
  if (run.headerKeep) out_.keeps.close(run.headerKeep);
  currentNodes_.pop_back();
}

// A record of the data band: every call site counting it takes its value.
void Engine::feed(const DataNode& n, bool visible) {
  band_ = &out_.cp->page->bands[static_cast<size_t>(n.band)].name;
  totals_.feed(n.watchers, visible, [this](ExprId e) { return evaluate(e); }, locale());
}

}  // namespace ventor::report::fill
