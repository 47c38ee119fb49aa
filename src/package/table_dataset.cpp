#include "package/table_dataset.h"

namespace ventor::package {

report::FieldDef ReportField(const db::FieldDesc& f) {
  report::FieldDef def;
  def.name = f.name;
  def.size = f.units;
  switch (db::KindOf(f.type)) {
    case db::ValueKind::Boolean: def.kind = report::FieldKind::Boolean; break;
    case db::ValueKind::Integer: def.kind = report::FieldKind::Integer; break;
    case db::ValueKind::Float: def.kind = report::FieldKind::Float; def.decimals = f.decimals; break;
    case db::ValueKind::Currency: def.kind = report::FieldKind::Currency; def.decimals = f.decimals; break;
    case db::ValueKind::Date: def.kind = report::FieldKind::Date; break;
    case db::ValueKind::Time: def.kind = report::FieldKind::Time; break;
    case db::ValueKind::DateTime: def.kind = report::FieldKind::DateTime; break;
    case db::ValueKind::Text: def.kind = report::FieldKind::String; break;
    case db::ValueKind::Memo: def.kind = report::FieldKind::Memo; break;
    case db::ValueKind::Bytes: def.kind = report::FieldKind::Blob; break;
  }
  return def;
}

const std::vector<report::FieldDef>& TableDataSet::fields() const {
  if (!table_ || !table_->active()) {
    fields_.clear();
    fieldsOpenCount_ = 0;
  } else if (fieldsOpenCount_ != table_->openCount()) {
    fields_.clear();
    for (const db::FieldDesc& f : table_->dictionary().fields()) fields_.push_back(ReportField(f));
    fieldsOpenCount_ = table_->openCount();
  }
  return fields_;
}

void TableDataSet::first() {
  if (table_) table_->first();
}

void TableDataSet::next() {
  if (table_) table_->next();
}

bool TableDataSet::eof() const { return !table_ || table_->eof(); }

int64_t TableDataSet::rowCount() { return table_ ? table_->rowCount() : 0; }

int64_t TableDataSet::rowNo() const { return table_ ? table_->rowNo() : 0; }

void TableDataSet::seek(int64_t rowNo) {
  if (table_) table_->seek(rowNo);
}

report::Value TableDataSet::value(int field) const { return table_ ? table_->value(field) : report::Value(); }

}  // namespace ventor::package
