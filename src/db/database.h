// Sessions, aliases and databases: how a table name finds its folder.
//
// A database is addressed by one name. A session maps aliases to folders; a Database object
// names an alias and, once open, stands for that alias's folder. Aliases can be deleted and
// defined again at any time, so the one database of the program can be pointed at another
// folder between two packages. Table objects carry a session name and a database name (a
// Database object's name, an alias, or a folder path) and resolve them when they open.
//
// Sessions and databases register themselves by name for that lookup. Everything here runs
// on one thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ventor::db {

class Session {
 public:
  explicit Session(std::string name);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Defines (or redefines) an alias for a folder; the folder is kept with a trailing '/'.
  void addAlias(const std::string& alias, const std::string& folder);
  // Deletes an alias; an alias that is not defined is no error.
  void deleteAlias(const std::string& alias);
  // The folder of an alias (letter case of the alias aside); nullptr when it is not defined.
  const std::string* aliasFolder(std::string_view alias) const;

  // The registered session of that name (ASCII letter case aside), or nullptr.
  static Session* find(std::string_view name);

 private:
  std::string name_;
  std::map<std::string, std::string> aliases_;  // key: alias in upper case
};

class Database {
 public:
  explicit Database(std::string databaseName);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& databaseName() const { return databaseName_; }
  const std::string& sessionName() const { return sessionName_; }
  const std::string& aliasName() const { return aliasName_; }
  void setSessionName(std::string name) { sessionName_ = std::move(name); }
  void setAliasName(std::string alias) { aliasName_ = std::move(alias); }

  // Activates the database on its alias's folder. An alias that is not defined is taken as
  // a folder path. Throws DbError when the session does not exist or the folder does not.
  void open();
  void close() { active_ = false; }
  bool active() const { return active_; }
  // The folder the open database works in, with a trailing '/'.
  const std::string& folder() const { return folder_; }

 private:
  std::string databaseName_;
  std::string sessionName_;
  std::string aliasName_;
  std::string folder_;
  bool active_ = false;
};

// The folder a database name stands for under a session: an open Database object of that
// name, else an alias of the session, else the name itself when it is an existing folder.
// Throws DbError when it stands for nothing.
std::string ResolveFolder(std::string_view sessionName, std::string_view databaseName);

}  // namespace ventor::db
