#include "db/table.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

#include "db/database.h"
#include "db/table_file.h"

namespace ventor::db {

namespace {

const util::Value kNull;

// Field names of a list such as "IDH;Poradi", blanks around each name ignored.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    size_t a = start, b = end;
    while (a < b && list[a] == ' ') ++a;
    while (b > a && list[b - 1] == ' ') --b;
    if (b > a) names.emplace_back(list.substr(a, b - a));
    start = end + 1;
  }
  return names;
}

std::string SelectList(const Dictionary& dict) {
  std::string cols = kRowNoColumn;
  for (size_t i = 0; i < dict.fields().size(); ++i) cols += ", " + FieldColumn(static_cast<int>(i));
  return cols;
}

bool IsText(const Dictionary& dict, int f) { return KindOf(dict.fields()[static_cast<size_t>(f)].type) == ValueKind::Text; }

std::string NoCase() { return std::string(" COLLATE ") + QuoteName(kNoCaseCollation); }

util::Value Decode(const Statement& st, int col, FieldType t) {
  if (st.isNull(col)) return {};
  switch (KindOf(t)) {
    case ValueKind::Boolean: return st.columnInt(col) != 0;
    case ValueKind::Integer: return st.columnInt(col);
    case ValueKind::Float: return st.columnDouble(col);
    case ValueKind::Currency: return util::Currency{st.columnInt(col)};
    case ValueKind::Date: return util::Date{static_cast<int32_t>(st.columnInt(col))};
    case ValueKind::Time: return util::Time{static_cast<int32_t>(st.columnInt(col))};
    case ValueKind::DateTime: return util::DateTime{st.columnInt(col)};
    case ValueKind::Text: case ValueKind::Memo: return std::string(st.columnText(col));
    case ValueKind::Bytes: return util::Bytes{std::string(st.columnBlob(col))};
  }
  return {};
}

// Binds a master's value for comparison with a detail field of type t, converting between
// the numeric kinds so that an integer key matches a currency key of the same amount.
void BindKey(Statement& st, int i, const util::Value& v, FieldType t) {
  const ValueKind kind = KindOf(t);
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          st.bindNull(i);
        } else if constexpr (std::is_same_v<T, bool>) {
          st.bindInt(i, x ? 1 : 0);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          if (kind == ValueKind::Currency) st.bindDouble(i, static_cast<double>(x) * 10000.0);
          else st.bindInt(i, x);
        } else if constexpr (std::is_same_v<T, double>) {
          if (kind == ValueKind::Currency) st.bindDouble(i, x * 10000.0);
          else st.bindDouble(i, x);
        } else if constexpr (std::is_same_v<T, util::Currency>) {
          if (kind == ValueKind::Currency) st.bindInt(i, x.scaled);
          else st.bindDouble(i, static_cast<double>(x.scaled) / 10000.0);
        } else if constexpr (std::is_same_v<T, util::Date>) {
          st.bindInt(i, x.days);
        } else if constexpr (std::is_same_v<T, util::Time>) {
          st.bindInt(i, x.ms);
        } else if constexpr (std::is_same_v<T, util::DateTime>) {
          st.bindInt(i, x.ms);
        } else if constexpr (std::is_same_v<T, std::string>) {
          st.bindText(i, x);
        } else {
          st.bindBlob(i, x.data);
        }
      },
      v);
}

// Cuts UTF-8 text after max characters.
void CutChars(std::string& s, int max) {
  if (s.size() <= static_cast<size_t>(std::max(max, 0))) return;  // no more characters than bytes
  int chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (chars == max) {
      s.resize(i);
      return;
    }
    ++chars;
  }
}

}  // namespace

Table::~Table() {
  try {
    close();
  } catch (...) {
  }
}

void Table::open() {
  if (active()) return;
  const std::string path = ResolveFolder(sessionName_, databaseName_) + TableFileName(tableName_);
  Dictionary dict;
  Connection conn = OpenTableFile(path, dict);
  conn_ = std::move(conn);
  dict_ = std::move(dict);
  ++openCount_;
  try {
    prepareRead();
  } catch (...) {
    conn_.close();
    dict_ = Dictionary();
    throw;
  }
}

void Table::close() {
  inserting_ = false;
  std::exception_ptr failure;
  if (active()) {
    try {
      flush();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  batch_.clear();
  idsStmt_ = Statement();
  rowStmt_ = Statement();
  detailStmt_ = Statement();
  insertStmt_ = Statement();
  batchStmt_ = Statement();
  autoNext_.clear();
  resetReadState();
  conn_.close();  // rolls back what could not be stored
  dict_ = Dictionary();
  if (failure) std::rethrow_exception(failure);
}

int Table::fieldIndex(std::string_view name) const {
  // An exact match is the only case-insensitive one too: the dictionary refuses names that
  // differ only in case. The field after the last one found is the likely next.
  const auto& fields = dict_.fields();
  const size_t n = fields.size();
  size_t i = lastField_;
  for (size_t k = 0; k < n; ++k) {
    if (++i >= n) i = 0;
    if (fields[i].name == name) {
      lastField_ = i;
      return static_cast<int>(i);
    }
  }
  const int f = dict_.fieldIndex(name);
  if (f >= 0) lastField_ = static_cast<size_t>(f);
  return f;
}

bool Table::wouldCloseRing(const Table* master) const {
  for (const Table* t = master; t; t = t->master_)
    if (t == this) return true;
  return false;
}

void Table::setMasterLink(Table* master, std::string indexFieldNames, std::string masterFields) {
  settle();
  if (wouldCloseRing(master))
    throw DbError("Vazba tabulky „" + tableName_ + "“ na „" + master->tableName_ + "“ by uzavřela kruh vazeb.");
  master_ = master;
  indexFieldNames_ = std::move(indexFieldNames);
  masterFields_ = std::move(masterFields);
  if (active()) prepareRead();
}

void Table::prepareRead() {
  idsStmt_ = Statement();
  rowStmt_ = Statement();
  detailStmt_ = Statement();
  keyFields_.clear();
  masterKeyFields_.clear();
  masterOpenSeen_ = 0;
  keyNoCase_ = false;
  masterFieldNames_ = master_ ? SplitNames(masterFields_) : std::vector<std::string>();
  resetReadState();

  std::vector<int> indexFields;
  for (const std::string& n : SplitNames(indexFieldNames_)) {
    const int f = dict_.fieldIndex(n);
    if (f < 0) throw DbError("Tabulka „" + tableName_ + "“ nemá pole „" + n + "“.");
    indexFields.push_back(f);
  }
  // The index whose leading fields are the index field names gives the order.
  const IndexDesc* index = nullptr;
  for (const IndexDesc& ix : dict_.indexes()) {
    if (indexFields.empty() || ix.fields.size() < indexFields.size()) continue;
    if (std::equal(indexFields.begin(), indexFields.end(), ix.fields.begin())) {
      index = &ix;
      break;
    }
  }
  std::string order = " ORDER BY ";
  if (index) {
    for (int f : index->fields) {
      order += FieldColumn(f);
      if (index->caseInsensitive && IsText(dict_, f)) order += NoCase();
      order += index->ascending ? ", " : " DESC, ";
    }
  } else {
    // Without such an index the rows still come sorted by those fields.
    for (int f : indexFields) order += FieldColumn(f) + ", ";
  }
  order += kRowNoColumn;

  if (!masterFieldNames_.empty()) {
    if (masterFieldNames_.size() > indexFields.size())
      throw DbError("Vazba tabulky „" + tableName_ + "“ na hlavní tabulku má více polí, než kolik je polí indexu.");
    keyFields_.assign(indexFields.begin(), indexFields.begin() + static_cast<long>(masterFieldNames_.size()));
    keyNoCase_ = index && index->caseInsensitive;
    std::string where;
    for (size_t k = 0; k < keyFields_.size(); ++k) {
      where += k ? " AND " : " WHERE ";
      where += FieldColumn(keyFields_[k]) + " = ?" + std::to_string(k + 1);
      if (keyNoCase_ && IsText(dict_, keyFields_[k])) where += NoCase();
    }
    detailStmt_ = conn_.prepare("SELECT " + SelectList(dict_) + " FROM " + kRowsTable + where + order);
  } else {
    idsStmt_ = conn_.prepare(std::string("SELECT ") + kRowNoColumn + " FROM " + kRowsTable + order);
    rowStmt_ = conn_.prepare("SELECT " + SelectList(dict_) + " FROM " + kRowsTable + " WHERE " + kRowNoColumn +
                             " = ?1");
  }
}

void Table::resetReadState() {
  rowsLoaded_ = false;
  masterStampSeen_ = UINT64_MAX;
  ids_.clear();
  rows_.clear();
  current_.clear();
  pos_ = count_ = 0;
  ++moveStamp_;
}

void Table::ensureRows() {
  if (!active()) return;
  if (!batch_.empty() || stored_.valid()) storeBatch();
  if (detailStmt_.isPrepared()) {
    syncDetail();
    return;
  }
  if (rowsLoaded_) return;
  ids_.clear();
  while (idsStmt_.step()) ids_.push_back(idsStmt_.columnInt(0));
  idsStmt_.reset();
  count_ = static_cast<int64_t>(ids_.size());
  rowsLoaded_ = true;
}

void Table::syncDetail() {
  if (rowsLoaded_ && masterStampSeen_ == master_->moveStamp()) return;
  rowsLoaded_ = true;
  masterStampSeen_ = master_->moveStamp();
  rows_.clear();
  count_ = 0;
  pos_ = 0;
  ++moveStamp_;  // a detail of this table follows too
  if (master_->eof()) return;
  if (masterOpenSeen_ != master_->openCount()) {
    masterOpenSeen_ = master_->openCount();
    masterKeyFields_.clear();
    for (const std::string& n : masterFieldNames_) {
      const int f = master_->fieldIndex(n);
      if (f < 0) {  // the master lacks the field: no row can match
        masterKeyFields_.clear();
        break;
      }
      masterKeyFields_.push_back(f);
    }
  }
  if (masterKeyFields_.size() != keyFields_.size()) return;
  for (size_t k = 0; k < keyFields_.size(); ++k)
    BindKey(detailStmt_, static_cast<int>(k + 1), master_->value(masterKeyFields_[k]),
            dict_.fields()[static_cast<size_t>(keyFields_[k])].type);
  const size_t nf = dict_.fields().size();
  try {
    while (detailStmt_.step()) {
      for (size_t f = 0; f < nf; ++f)
        rows_.push_back(Decode(detailStmt_, static_cast<int>(f + 1), dict_.fields()[f].type));
      ++count_;
    }
  } catch (const DbError&) {
    rows_.clear();
    count_ = 0;
  }
  detailStmt_.reset();
}

void Table::loadCurrent() {
  current_.clear();
  if (detailStmt_.isPrepared() || pos_ >= count_) return;
  rowStmt_.bindInt(1, ids_[static_cast<size_t>(pos_)]);
  if (rowStmt_.step()) {
    const size_t nf = dict_.fields().size();
    current_.reserve(nf);
    for (size_t f = 0; f < nf; ++f) current_.push_back(Decode(rowStmt_, static_cast<int>(f + 1), dict_.fields()[f].type));
  }
  rowStmt_.reset();
}

void Table::first() {
  ensureRows();
  pos_ = 0;
  if (active()) loadCurrent();
  ++moveStamp_;
}

void Table::next() {
  if (eof()) return;
  ++pos_;
  loadCurrent();
  ++moveStamp_;
}

int64_t Table::rowCount() {
  ensureRows();
  return count_;
}

void Table::seek(int64_t rowNo) {
  ensureRows();
  pos_ = std::clamp<int64_t>(rowNo, 0, count_);
  if (active()) loadCurrent();
  ++moveStamp_;
}

const util::Value& Table::value(int field) const {
  if (eof() || field < 0 || field >= static_cast<int>(dict_.fields().size())) return kNull;
  if (detailStmt_.isPrepared()) return rows_[static_cast<size_t>(pos_) * dict_.fields().size() + static_cast<size_t>(field)];
  return field < static_cast<int>(current_.size()) ? current_[static_cast<size_t>(field)] : kNull;
}

void Table::append() {
  open();
  row_.assign(dict_.fields().size(), util::Value());
  inserting_ = true;
}

void Table::setValue(int field, util::Value v) {
  if (!inserting_) throw DbError("Do tabulky „" + tableName_ + "“ se nezapisuje žádný řádek.");
  if (field < 0 || field >= static_cast<int>(dict_.fields().size()))
    throw DbError("Tabulka „" + tableName_ + "“ nemá pole č. " + std::to_string(field + 1) + ".");
  const FieldDesc& fd = dict_.fields()[static_cast<size_t>(field)];
  auto wrongKind = [&]() { return DbError("Pole „" + fd.name + "“: hodnota jiného druhu, než pole drží."); };
  auto outOfRange = [&]() { return DbError("Pole „" + fd.name + "“: hodnota je mimo rozsah pole."); };
  if (!util::IsNull(v)) {
    switch (KindOf(fd.type)) {
      case ValueKind::Boolean:
        if (!std::holds_alternative<bool>(v)) throw wrongKind();
        break;
      case ValueKind::Integer: {
        const auto* i = std::get_if<int64_t>(&v);
        if (!i) throw wrongKind();
        if (*i < MinValue(fd.type) || *i > MaxValue(fd.type)) throw outOfRange();
        break;
      }
      case ValueKind::Float: {
        double d;
        if (const auto* i = std::get_if<int64_t>(&v)) d = static_cast<double>(*i);
        else if (const auto* x = std::get_if<double>(&v)) d = *x;
        else throw wrongKind();
        if (!std::isfinite(d)) throw outOfRange();
        if (fd.type == FieldType::Single) {
          if (std::fabs(d) > FLT_MAX) throw outOfRange();
          d = static_cast<double>(static_cast<float>(d));
        } else if (fd.type == FieldType::Comp) {
          d = std::nearbyint(d);
          if (std::fabs(d) >= 9223372036854775808.0) throw outOfRange();
        }
        v = d;
        break;
      }
      case ValueKind::Currency:
        if (!std::holds_alternative<util::Currency>(v)) throw wrongKind();
        break;
      case ValueKind::Date:
        if (!std::holds_alternative<util::Date>(v)) throw wrongKind();
        break;
      case ValueKind::Time: {
        const auto* t = std::get_if<util::Time>(&v);
        if (!t) throw wrongKind();
        if (t->ms < 0 || t->ms >= 86400000) throw outOfRange();
        break;
      }
      case ValueKind::DateTime:
        if (!std::holds_alternative<util::DateTime>(v)) throw wrongKind();
        break;
      case ValueKind::Text: case ValueKind::Memo: {
        auto* s = std::get_if<std::string>(&v);
        if (!s) throw wrongKind();
        if (KindOf(fd.type) == ValueKind::Text) CutChars(*s, fd.units);
        break;
      }
      case ValueKind::Bytes: {
        auto* b = std::get_if<util::Bytes>(&v);
        if (!b) throw wrongKind();
        if (fd.type == FieldType::ByteArray && b->data.size() > static_cast<size_t>(fd.units))
          b->data.resize(static_cast<size_t>(fd.units));
        break;
      }
    }
  }
  row_[static_cast<size_t>(field)] = std::move(v);
}

namespace {

void BindValue(Statement& st, int i, const util::Value& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) st.bindNull(i);
        else if constexpr (std::is_same_v<T, bool>) st.bindInt(i, x ? 1 : 0);
        else if constexpr (std::is_same_v<T, int64_t>) st.bindInt(i, x);
        else if constexpr (std::is_same_v<T, double>) st.bindDouble(i, x);
        else if constexpr (std::is_same_v<T, util::Currency>) st.bindInt(i, x.scaled);
        else if constexpr (std::is_same_v<T, util::Date>) st.bindInt(i, x.days);
        else if constexpr (std::is_same_v<T, util::Time>) st.bindInt(i, x.ms);
        else if constexpr (std::is_same_v<T, util::DateTime>) st.bindInt(i, x.ms);
        else if constexpr (std::is_same_v<T, std::string>) st.bindText(i, x);
        else st.bindBlob(i, x.data);
      },
      v);
}

// INSERT of `rows` rows of all fields.
std::string InsertSql(size_t fields, size_t rows) {
  if (fields == 0) return std::string("INSERT INTO ") + kRowsTable + " DEFAULT VALUES";
  std::string sql = std::string("INSERT INTO ") + kRowsTable + "(";
  for (size_t f = 0; f < fields; ++f) sql += (f ? ", " : "") + FieldColumn(static_cast<int>(f));
  sql += ") VALUES";
  for (size_t r = 0; r < rows; ++r) {
    sql += r ? ", (" : "(";
    for (size_t f = 0; f < fields; ++f) sql += (f ? ", ?" : "?") + std::to_string(r * fields + f + 1);
    sql += ")";
  }
  return sql;
}

}  // namespace

void Table::prepareInsert() {
  if (insertStmt_.isPrepared()) return;
  const size_t nf = dict_.fields().size();
  insertStmt_ = conn_.prepare(InsertSql(nf, 1));
  // A table whose rows cannot be refused (no unique index) stores them in batches: one
  // statement for many rows costs SQLite much less than one per row.
  bool unique = false;
  for (const IndexDesc& ix : dict_.indexes()) unique = unique || ix.unique;
  batchRows_ = unique || nf == 0 ? 1 : std::clamp<size_t>(kMaxBatchParameters / nf, 1, kMaxBatchRows);
  if (batchRows_ > 1) batchStmt_ = conn_.prepare(InsertSql(nf, batchRows_));
  autoNext_.assign(nf, 0);
  for (size_t f = 0; f < nf; ++f) {
    if (dict_.fields()[f].type != FieldType::AutoInc) continue;
    Statement maxStmt = conn_.prepare("SELECT max(" + FieldColumn(static_cast<int>(f)) + ") FROM " + kRowsTable);
    autoNext_[f] = maxStmt.step() && !maxStmt.isNull(0) ? maxStmt.columnInt(0) + 1 : 1;
  }
}

void Table::post() {
  if (!inserting_) throw DbError("Do tabulky „" + tableName_ + "“ se nezapisuje žádný řádek.");
  inserting_ = false;
  prepareInsert();
  const size_t nf = dict_.fields().size();
  for (size_t f = 0; f < nf; ++f) {
    if (dict_.fields()[f].type != FieldType::AutoInc) continue;
    if (util::IsNull(row_[f])) row_[f] = autoNext_[f];
  }
  rowsLoaded_ = false;
  if (batchRows_ > 1) {
    for (util::Value& v : row_) batch_.push_back(std::move(v));
    advanceCounters(&batch_[batch_.size() - nf]);
    if (batch_.size() >= kBackgroundStatements * batchRows_ * nf) storeInBackground();
    return;
  }
  for (size_t f = 0; f < nf; ++f) BindValue(insertStmt_, static_cast<int>(f + 1), row_[f]);
  if (!conn_.inTransaction()) conn_.exec("BEGIN");
  try {
    insertStmt_.run();
  } catch (const DbError& e) {
    insertStmt_.reset();
    if (e.code() == SQLITE_CONSTRAINT_UNIQUE || e.code() == SQLITE_CONSTRAINT_PRIMARYKEY)
      throw DbError("Řádek tabulky „" + tableName_ + "“ nelze uložit: klíč jedinečného indexu se opakuje.", e.code());
    throw;
  }
  insertStmt_.reset();
  advanceCounters(row_.data());
}

void Table::advanceCounters(const util::Value* row) {
  for (size_t f = 0; f < autoNext_.size(); ++f)
    if (dict_.fields()[f].type == FieldType::AutoInc)
      if (const auto* n = std::get_if<int64_t>(&row[f]); n && *n >= autoNext_[f]) autoNext_[f] = *n + 1;
}

void Table::storeRows(const std::vector<util::Value>& rows) {
  const size_t nf = dict_.fields().size();
  const size_t count = rows.size() / nf;
  if (!conn_.inTransaction()) conn_.exec("BEGIN");
  // Full batches go in one statement each, the rest one row by one.
  size_t done = 0;
  for (; done + batchRows_ <= count; done += batchRows_) {
    for (size_t k = 0; k < batchRows_ * nf; ++k) BindValue(batchStmt_, static_cast<int>(k + 1), rows[done * nf + k]);
    batchStmt_.run();
    batchStmt_.reset();
  }
  for (; done < count; ++done) {
    for (size_t k = 0; k < nf; ++k) BindValue(insertStmt_, static_cast<int>(k + 1), rows[done * nf + k]);
    insertStmt_.run();
    insertStmt_.reset();
  }
}

void Table::storeInBackground() {
  settle();
  // A library built without threads stores them here and now.
  if (!ThreadsAllowed()) return storeBatch();
  storing_.swap(batch_);
  // Only full batches, so the thread uses the batch statement alone; SQLite serialises the
  // use of the file with the reading statements of this thread.
  // The thread also frees the stored values, stored or not, so that the loading thread
  // does not spend its time on that.
  stored_ = std::async(std::launch::async, [this] {
    struct Done {
      std::vector<util::Value>& rows;
      ~Done() { rows.clear(); }
    } done{storing_};
    storeRows(storing_);
  });
}

void Table::settle() {
  if (!stored_.valid()) return;
  std::future<void> stored = std::move(stored_);
  stored.get();
}

void Table::storeBatch() {
  settle();
  if (batch_.empty()) return;
  try {
    storeRows(batch_);
  } catch (...) {
    batch_.clear();
    throw;
  }
  batch_.clear();
}

void Table::holdReads() {
  if (active() && !conn_.inTransaction()) conn_.exec("BEGIN");
}

void Table::flush() {
  storeBatch();
  if (conn_.inTransaction()) conn_.exec("COMMIT");
}

}  // namespace ventor::db
