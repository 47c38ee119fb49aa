#include "db/database.h"

#include <algorithm>
#include <vector>

#include "db/sqlite.h"
#include "util/U_String.h"
#include "util/text_file.h"

namespace ventor::db {

namespace {

std::vector<Session*>& Sessions() {
  static std::vector<Session*> list;
  return list;
}

std::vector<Database*>& Databases() {
  static std::vector<Database*> list;
  return list;
}

bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && util::UpperCaseAscii(std::string(a)) == util::UpperCaseAscii(std::string(b));
}

}  // namespace

Session::Session(std::string name) : name_(std::move(name)) { Sessions().push_back(this); }

Session::~Session() { std::erase(Sessions(), this); }

void Session::addAlias(const std::string& alias, const std::string& folder) {
  aliases_[util::UpperCaseAscii(alias)] = util::IncludeTrailingSlash(folder);
}

void Session::deleteAlias(const std::string& alias) { aliases_.erase(util::UpperCaseAscii(alias)); }

const std::string* Session::aliasFolder(std::string_view alias) const {
  auto it = aliases_.find(util::UpperCaseAscii(std::string(alias)));
  return it == aliases_.end() ? nullptr : &it->second;
}

Session* Session::find(std::string_view name) {
  for (Session* s : Sessions())
    if (SameAscii(s->name(), name)) return s;
  return nullptr;
}

Database::Database(std::string databaseName) : databaseName_(std::move(databaseName)) {
  Databases().push_back(this);
}

Database::~Database() { std::erase(Databases(), this); }

void Database::open() {
  const Session* session = Session::find(sessionName_);
  if (!session) throw DbError("Relace „" + sessionName_ + "“ neexistuje.");
  const std::string* aliased = session->aliasFolder(aliasName_);
  std::string folder = util::IncludeTrailingSlash(aliased ? *aliased : aliasName_);
  if (!util::DirectoryExists(folder))
    throw DbError("Složka databáze „" + folder + "“ (alias „" + aliasName_ + "“) neexistuje.");
  folder_ = std::move(folder);
  active_ = true;
}

std::string ResolveFolder(std::string_view sessionName, std::string_view databaseName) {
  const Session* session = Session::find(sessionName);
  if (!session) throw DbError("Relace „" + std::string(sessionName) + "“ neexistuje.");
  for (Database* d : Databases())
    if (d->active() && SameAscii(d->databaseName(), databaseName) && SameAscii(d->sessionName(), sessionName))
      return d->folder();
  if (const std::string* folder = session->aliasFolder(databaseName)) return *folder;
  std::string folder = util::IncludeTrailingSlash(std::string(databaseName));
  if (!databaseName.empty() && util::DirectoryExists(folder)) return folder;
  throw DbError("Databáze „" + std::string(databaseName) + "“ není definována.");
}

}  // namespace ventor::db
