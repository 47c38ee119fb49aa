// A table object: a cursor over one table file that reads rows and stores new ones.
//
// A table object names its table by session, database and table name and resolves them when
// it opens (see database.h). It reads rows in the order they were stored, or, when index
// field names are set, in the order of the table's index on those fields. As the detail of
// another table object (the master) it shows only the rows whose index fields equal the
// master fields of the master's current row, fetched with one prepared statement per master
// row. New rows are stored in one transaction that lasts until flush() or close().
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "db/dictionary.h"
#include "db/sqlite.h"
#include "util/value.h"

namespace ventor::db {

class Table {
 public:
  Table() = default;
  explicit Table(std::string name) : name_(std::move(name)) {}
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // The object's own name.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // Where the table lives; changes take effect at the next open().
  const std::string& databaseName() const { return databaseName_; }
  const std::string& sessionName() const { return sessionName_; }
  const std::string& tableName() const { return tableName_; }
  void setDatabaseName(std::string name) { databaseName_ = std::move(name); }
  void setSessionName(std::string name) { sessionName_ = std::move(name); }
  void setTableName(std::string name) { tableName_ = std::move(name); }

  // Opens the table file (an open table stays as it is). Throws DbError: no such table,
  // not a table file, or index field names that the table lacks.
  void open();
  // Stores what is still pending and closes. A row being started is dropped. Throws DbError
  // when pending rows cannot be stored; the table is closed all the same.
  void close();
  bool active() const { return conn_.isOpen(); }
  // The dictionary of the open table (empty when closed).
  const Dictionary& dictionary() const { return dict_; }
  int fieldIndex(std::string_view name) const;
  // Counts the opens, so that a reader can tell the dictionary may have changed.
  uint64_t openCount() const { return openCount_; }

  // Makes the table a detail of master (nullptr: no master). Names are separated by ";".
  // Takes effect at once when the table is open (and may then throw DbError). A master that
  // is this table, or one of its own details however deep, would make a ring in which no
  // table has a row to start from: refused with DbError, the link stays as it was.
  void setMasterLink(Table* master, std::string indexFieldNames, std::string masterFields);
  // True when master is this table or one of its details, however deep (see above).
  bool wouldCloseRing(const Table* master) const;
  Table* master() const { return master_; }
  const std::string& indexFieldNames() const { return indexFieldNames_; }
  const std::string& masterFields() const { return masterFields_; }

  // Reading. A closed table has no rows.
  void first();
  void next();
  bool eof() const { return !active() || pos_ >= count_; }
  int64_t rowCount();
  int64_t rowNo() const { return pos_; }
  void seek(int64_t rowNo);
  // The current row's value of a field; null when there is no current row.
  const util::Value& value(int field) const;
  // Changes whenever the current row may have changed; details compare it.
  uint64_t moveStamp() const { return moveStamp_; }

  // Writing. append() opens the table when needed and starts a row of nulls.
  void append();
  bool inserting() const { return inserting_; }
  // Assigns a field of the started row. Texts are cut to the field's length in characters,
  // byte arrays to their length in bytes. Throws DbError when no row is started or the value
  // is of another kind or out of the field's range.
  void setValue(int field, util::Value value);
  // Stores the started row (a counter field left null gets the next number). The row is
  // finished either way; throws DbError when it could not be stored. Rows of a table without
  // a unique index, which no row can violate, are stored in batches: this object reads them
  // at once, other readers of the file after flush() or close(). They go to the file on a
  // thread of their own while more rows come; a batch that could not be stored throws at a
  // later post(), or at flush() or close().
  void post();
  void cancel() { inserting_ = false; }
  // Makes the stored rows visible to other readers of the file.
  void flush();
  // Keeps the file's read lock from one read to the next until flush() or close(), so that a
  // read does not lock the file and look for changes again each time. Other connections
  // cannot store rows in the file meanwhile: for tables that are only read.
  void holdReads();

 private:
  void prepareRead();
  void ensureRows();
  void syncDetail();
  void loadCurrent();
  void resetReadState();

  std::string name_, databaseName_, sessionName_, tableName_;
  Connection conn_;
  Dictionary dict_;
  uint64_t openCount_ = 0;
  mutable size_t lastField_ = 0;  // the field found last: rows name their fields in one order

  // Master-detail and order.
  Table* master_ = nullptr;
  std::string indexFieldNames_, masterFields_;
  std::vector<int> keyFields_;                  // detail fields compared with the master's
  std::vector<std::string> masterFieldNames_;
  std::vector<int> masterKeyFields_;            // resolved against the master's dictionary
  uint64_t masterOpenSeen_ = 0;
  uint64_t masterStampSeen_ = UINT64_MAX;
  bool keyNoCase_ = false;

  // Reading state.
  Statement idsStmt_, rowStmt_, detailStmt_;
  bool rowsLoaded_ = false;
  std::vector<int64_t> ids_;                    // the rows of a table without a master, in order
  std::vector<util::Value> rows_;             // the rows of a detail for one master row
  std::vector<util::Value> current_;          // the current row of a table without a master
  int64_t pos_ = 0, count_ = 0;
  uint64_t moveStamp_ = 0;

  // Writing state.
  static constexpr size_t kMaxBatchRows = 32;
  static constexpr size_t kMaxBatchParameters = 32766;  // SQLite's limit of bound values
  // Full batches are stored on a thread of their own while the next rows are read, this
  // many statements at a time.
  static constexpr size_t kBackgroundStatements = 32;
  void prepareInsert();
  void advanceCounters(const util::Value* row);
  void storeBatch();
  void storeRows(const std::vector<util::Value>& rows);
  void storeInBackground();
  // Waits for the rows being stored in the background; throws DbError when they could not be.
  void settle();
  Statement insertStmt_, batchStmt_;
  size_t batchRows_ = 1;
  std::vector<util::Value> batch_;            // rows waiting to be stored together
  std::vector<util::Value> storing_;          // rows being stored in the background
  std::future<void> stored_;                  // the background store, while it runs
  std::vector<util::Value> row_;
  std::vector<int64_t> autoNext_;
  bool inserting_ = false;
};

}  // namespace ventor::db
