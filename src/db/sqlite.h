// A thin RAII layer over the SQLite C API: connections, prepared statements, transactions.
//
// Everything the database layer sends to SQLite goes through here. SQL texts are built only
// from our own fixed names (quoted); every value from outside is bound. Failures throw
// DbError with SQLite's own text after a Czech lead-in.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ventor::db {

// An error of the database layer; the text is UTF-8 and meant for the user.
class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& text, int code = 0) : std::runtime_error(text), code_(code) {}
  // SQLite's extended result code when SQLite refused something; 0 otherwise.
  int code() const { return code_; }

 private:
  int code_;
};

// "name" with inner quotes doubled: the only way a name reaches SQL text.
std::string QuoteName(std::string_view name);

// False when the SQLite library was built without threads: then every connection stays on
// the thread that opened it.
bool ThreadsAllowed();

class Statement;

class Connection {
 public:
  Connection() = default;
  // Opens (and with create, creates) the SQLite file at path; registers our collations.
  Connection(const std::string& path, bool create);
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  void close() noexcept;
  // Runs one or more statements that take no values.
  void exec(const std::string& sql);
  Statement prepare(std::string_view sql) const;
  int64_t lastInsertRowid() const;
  bool inTransaction() const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
};

// A prepared statement; reset and reused for every row.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool isPrepared() const { return stmt_ != nullptr; }
  // Parameters count from 1. Texts and blobs are copied only when transient is set.
  void bindNull(int i);
  void bindInt(int i, int64_t v);
  void bindDouble(int i, double v);
  void bindText(int i, std::string_view utf8, bool transient = false);
  void bindBlob(int i, std::string_view bytes, bool transient = false);
  // Steps once: true when a row is ready. Throws on an error (the statement is then reset).
  bool step();
  // Steps a statement that yields no rows.
  void run();
  // Makes the statement ready to run again; the bound values stay bound.
  void reset() noexcept;

  int columnType(int i) const { return sqlite3_column_type(stmt_, i); }
  bool isNull(int i) const { return columnType(i) == SQLITE_NULL; }
  int64_t columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
  double columnDouble(int i) const { return sqlite3_column_double(stmt_, i); }
  std::string_view columnText(int i) const;
  std::string_view columnBlob(int i) const;

 private:
  void check(int rc, const char* what);
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN on construction, ROLLBACK on destruction unless commit() ran.
class Transaction {
 public:
  explicit Transaction(Connection& c);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& c_;
  bool done_ = false;
};

// The name of the collation that compares texts without regard to letter case, folding the
// letters of code page 1250 (Czech, Slovak, Polish, ...) as well as ASCII.
inline constexpr const char* kNoCaseCollation = "VENTOR_NOCASE";

}  // namespace ventor::db
