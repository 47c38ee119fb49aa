#include "report/expr/eval_context.h"

#include "util/U_String.h"

namespace ventor::report {

namespace {

Value emptyOfKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::String:
    case FieldKind::Memo: return std::string();
    case FieldKind::Integer: return int64_t{0};
    case FieldKind::Float: return 0.0;
    case FieldKind::Currency: return Currency{0};
    case FieldKind::Boolean: return false;
    default: return {};  // dates, times and binary data stay empty rather than becoming 30.12.1899
  }
}

}  // namespace

DataEvalContext::DataEvalContext(DataSetProvider& data, Locale locale) : data_(data), locale_(std::move(locale)) {}

void DataEvalContext::setAggregate(int id, Value value) {
  if (id < 0) return;
  if (static_cast<size_t>(id) >= aggregates_.size()) aggregates_.resize(static_cast<size_t>(id) + 1);
  aggregates_[static_cast<size_t>(id)] = std::move(value);
}

void DataEvalContext::setVariable(const std::string& name, Value value) {
  for (auto& [n, v] : variables_)
    if (util::SameTextAscii(n, name)) {
      v = std::move(value);
      return;
    }
  variables_.emplace_back(name, std::move(value));
}

Value DataEvalContext::field(int id, const FieldSymbol& symbol) {
  if (static_cast<size_t>(id) >= bindings_.size()) bindings_.resize(static_cast<size_t>(id) + 1);
  Binding& b = bindings_[static_cast<size_t>(id)];
  if (!b.resolved) {
    b.resolved = true;
    b.dataSet = data_.find(symbol.dataSet);
    b.column = b.dataSet ? b.dataSet->fieldIndex(symbol.field) : -1;
    if (!b.dataSet || b.column < 0) {
      const std::string what = b.dataSet ? "pole " + symbol.dataSet + ".\"" + symbol.field + "\"" : "zdroj dat " + symbol.dataSet;
      reportError(-1 - id, "Sestava odkazuje na " + what + ", které data nemají.");
    }
  }
  if (!b.dataSet || b.column < 0) return "[?" + symbol.dataSet + "." + symbol.field + "]";
  Value v = b.dataSet->value(b.column);
  if (convertNulls_ && IsNull(v)) return emptyOfKind(b.dataSet->fields()[static_cast<size_t>(b.column)].kind);
  return v;
}

Value DataEvalContext::aggregate(int id, const AggregateSymbol& symbol) {
  (void)symbol;
  return static_cast<size_t>(id) < aggregates_.size() ? aggregates_[static_cast<size_t>(id)] : Value{};
}

std::optional<Value> DataEvalContext::variable(int id, const VariableSymbol& symbol) {
  (void)id;
  for (const auto& [n, v] : variables_)
    if (util::SameTextAscii(n, symbol.name)) return v;
  return std::nullopt;
}

void DataEvalContext::reportError(int expressionId, const std::string& message) {
  if (reported_.insert(expressionId).second) errors_.push_back(message);
}

}  // namespace ventor::report
