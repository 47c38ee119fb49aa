#include "db/sqlite.h"

#include <utility>

#include "db/casefold.h"

namespace ventor::db {

namespace {

int NoCaseCollation(void*, int n1, const void* s1, int n2, const void* s2) {
  return CompareNoCase(std::string_view(static_cast<const char*>(s1), static_cast<size_t>(n1)),
                       std::string_view(static_cast<const char*>(s2), static_cast<size_t>(n2)));
}

// What SQLite's result code means for the user, in Czech; SQLite's own (English) text for the
// codes that only a fault of the program can give.
std::string ErrorText(sqlite3* db, int rc) {
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  switch (code & 0xFF) {
    case SQLITE_FULL: return "na disku není místo";
    case SQLITE_IOERR: return "chyba čtení nebo zápisu na disku";
    case SQLITE_CANTOPEN: return "soubor nelze otevřít";
    case SQLITE_READONLY: return "soubor nebo disk je jen pro čtení";
    case SQLITE_PERM: case SQLITE_AUTH: return "chybí oprávnění";
    case SQLITE_NOMEM: return "nedostatek paměti";
    case SQLITE_CORRUPT: case SQLITE_NOTADB: return "soubor je poškozen nebo to není soubor tabulky";
    case SQLITE_BUSY: case SQLITE_LOCKED: return "soubor právě používá jiný proces";
    case SQLITE_TOOBIG: return "hodnota je příliš velká";
    default: return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  }
}

[[noreturn]] void Fail(sqlite3* db, int rc, const std::string& what) {
  throw DbError("Chyba databáze (" + what + "): " + ErrorText(db, rc), db ? sqlite3_extended_errcode(db) : rc);
}

}  // namespace

bool ThreadsAllowed() { return sqlite3_threadsafe() != 0; }

std::string QuoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

Connection::Connection(const std::string& path, bool create) : path_(path) {
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = ErrorText(db_, rc);
    close();
    throw DbError("Nelze otevřít soubor tabulky " + path + ": " + text);
  }
  sqlite3_extended_result_codes(db_, 1);
  rc = sqlite3_create_collation_v2(db_, kNoCaseCollation, SQLITE_UTF8, nullptr, NoCaseCollation, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = ErrorText(db_, rc);
    close();
    throw DbError("Nelze otevřít soubor tabulky " + path + ": " + text);
  }
}

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

void Connection::close() noexcept {
  // Statements are owned by their users and finalised before this; close_v2 copes anyway.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Connection::exec(const std::string& sql) {
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK)
    throw DbError("Chyba databáze (" + path_ + "): " + ErrorText(db_, rc), sqlite3_extended_errcode(db_));
}

Statement Connection::prepare(std::string_view sql) const { return Statement(db_, sql); }

int64_t Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

bool Connection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

Statement::Statement(sqlite3* db, std::string_view sql) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) Fail(db, rc, "příprava dotazu");
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

void Statement::check(int rc, const char* what) {
  if (rc != SQLITE_OK) Fail(sqlite3_db_handle(stmt_), rc, what);
}

void Statement::bindNull(int i) { check(sqlite3_bind_null(stmt_, i), "vazba hodnoty"); }
void Statement::bindInt(int i, int64_t v) { check(sqlite3_bind_int64(stmt_, i, v), "vazba hodnoty"); }
void Statement::bindDouble(int i, double v) { check(sqlite3_bind_double(stmt_, i, v), "vazba hodnoty"); }

void Statement::bindText(int i, std::string_view utf8, bool transient) {
  check(sqlite3_bind_text64(stmt_, i, utf8.data(), utf8.size(), transient ? SQLITE_TRANSIENT : SQLITE_STATIC,
                            SQLITE_UTF8),
        "vazba hodnoty");
}

void Statement::bindBlob(int i, std::string_view bytes, bool transient) {
  // A zero-length blob is still a blob, not a null: SQLite needs a non-null pointer for that.
  static const char kEmpty = 0;
  check(sqlite3_bind_blob64(stmt_, i, bytes.empty() ? &kEmpty : bytes.data(), bytes.size(),
                            transient ? SQLITE_TRANSIENT : SQLITE_STATIC),
        "vazba hodnoty");
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3* db = sqlite3_db_handle(stmt_);
  std::string text = ErrorText(db, rc);
  const int code = sqlite3_extended_errcode(db);
  sqlite3_reset(stmt_);
  throw DbError("Chyba databáze: " + text, code);
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() noexcept {
  if (stmt_) sqlite3_reset(stmt_);
}

std::string_view Statement::columnText(int i) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  const int n = sqlite3_column_bytes(stmt_, i);
  return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

std::string_view Statement::columnBlob(int i) const {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
  const int n = sqlite3_column_bytes(stmt_, i);
  return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

Transaction::Transaction(Connection& c) : c_(c) { c_.exec("BEGIN"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      c_.exec("ROLLBACK");
    } catch (...) {
    }
  }
}

void Transaction::commit() {
  c_.exec("COMMIT");
  done_ = true;
}

}  // namespace ventor::db
