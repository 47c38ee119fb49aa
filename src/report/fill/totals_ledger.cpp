#include "report/fill/totals_ledger.h"

#include <algorithm>

namespace ventor::report::fill {

void TotalsLedger::addSite(AggregateFunction function, ExprId argument, int flags, Scope scope) {
  Site s;
  s.function = function;
  s.argument = argument;
  s.flags = flags;
  s.scope = scope;
  sites_.push_back(s);
  if (scope == Scope::Page || scope == Scope::Column) flowSites_.push_back(static_cast<int>(sites_.size()) - 1);
}

void TotalsLedger::reset(const std::vector<int>& sites) {
  for (int id : sites) sites_[static_cast<size_t>(id)].acc.reset();
}

void TotalsLedger::take(const Entry& e, const Locale& loc) {
  Site& site = sites_[static_cast<size_t>(e.site)];
  if (site.function == AggregateFunction::Count) site.acc.addRecord();
  else site.acc.add(e.value, loc);
}

void TotalsLedger::rewind(int64_t moveSeq, const Locale& loc) {
  if (flowSites_.empty()) return;
  for (int id : flowSites_) sites_[static_cast<size_t>(id)].acc = sites_[static_cast<size_t>(id)].base;
  const int64_t end = std::min(moveSeq, seq());
  for (int64_t s = base_; s < end; ++s) {
    const Entry& e = log_[static_cast<size_t>(s - base_)];
    if (sites_[static_cast<size_t>(e.site)].scope == Scope::Column && s < columnStart_) continue;
    take(e, loc);
  }
}

void TotalsLedger::restart(Scope scope, int64_t moveSeq) {
  if (flowSites_.empty()) return;
  for (int id : flowSites_) {
    Site& site = sites_[static_cast<size_t>(id)];
    if (site.scope != scope) continue;
    if (!(site.flags & 2)) site.acc.reset();
    site.base = site.acc;
  }
  columnStart_ = moveSeq;
  if (scope == Scope::Page) {
    const int64_t drop = std::clamp<int64_t>(moveSeq - base_, 0, static_cast<int64_t>(log_.size()));
    log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(drop));
    base_ += drop;
  }
}

void TotalsLedger::replay(int64_t moveSeq, const Locale& loc) {
  if (flowSites_.empty()) return;
  for (int64_t s = std::max(moveSeq, base_); s < seq(); ++s) take(log_[static_cast<size_t>(s - base_)], loc);
}

}  // namespace ventor::report::fill
