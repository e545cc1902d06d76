#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "connection.h"
#include "data_object.h"
#include "password_hash.h"
#include "platform/base/file_identity.h"

namespace ovrin::sdo {

// A named connection slot: Connect opens one company as one user, CreateObject makes the
// objects that read and post through it, Disconnect ends the session. A user name is held by one
// connection at a time: on a company file until Disconnect, on a server until the workspace is
// removed or the holding process ends.
//
// Disconnect keeps the company open, so that the next Connect of the same company and user,
// which still checks the password, does not pay for opening it again: a company file without
// the user's hold on it, a server session with it. A file replaced since, or a server company
// whose file names another server or whose tables changed their layout, is opened afresh.
class Workspace {
  public:
    Workspace(std::string name, LoginVerifier& verifier);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const std::string& Name() const { return name_; }

    // An error with one of the engine's codes (kBadLogin, kUserInUse, ...) when it fails.
    Status Connect(const std::string& data_path, const std::string& user_name,
                   const std::string& password);
    void Disconnect();
    // true while connected.
    bool LoginStatus() const;

    // Postings committed as one: after BeginGroup every StockPost Update joins the company's one
    // write transaction inside a savepoint of its own, so a refused posting leaves the others;
    // CommitGroup makes them all durable at once. AbandonGroup, or Disconnect before the commit,
    // leaves the company as it was before BeginGroup.
    Status BeginGroup();
    Status CommitGroup();
    void AbandonGroup();

    // "StockRecord", "StockPost", "StockTran", "StockBarcode" or "SetupData"; an error
    // (kUnknownObject) for any other name, and (kNotConnected) when not connected.
    Result<std::unique_ptr<SdoObject>> CreateObject(std::string_view name);
    // The same, typed: CreateObjectAs<StockRecord>("StockRecord").
    template <class T>
    Result<std::unique_ptr<T>> CreateObjectAs(std::string_view name) {
        Result<std::unique_ptr<SdoObject>> object = CreateObject(name);
        if (!object) return object.failure();
        if (auto typed = dynamic_cast<T*>(object->get())) {
            object->release();
            return std::unique_ptr<T>(typed);
        }
        return Error{"The object " + std::string(name) + " is not of the kind asked for",
                     kUnknownObject};
    }

  private:
    // What tells the company's setup file apart from one put in its place since.
    struct FileMark {
        std::optional<FileIdentity> file;  // nothing: the file could not be read
        std::string server_text;           // a server company's file, which names its server
        bool operator==(const FileMark&) const = default;
    };
    static FileMark MarkOf(const std::filesystem::path& file, bool server);
    // An open company between a Disconnect and the next Connect.
    struct KeptCompany {
        std::string data_path;
        std::string user;  // upper case
        std::unique_ptr<db::Database> db;
        FileMark mark;
    };

    // The kept company when it still serves data_path as user, else nothing (and it is closed).
    std::unique_ptr<db::Database> TakeKeptCompany(const std::string& data_path,
                                                  const std::string& user);
    Status SignIn(const std::string& data_path, const std::string& user_name,
                  const std::string& password, std::unique_ptr<db::Database> db, bool kept);

    std::string name_;
    LoginVerifier& verifier_;
    std::shared_ptr<Connection> connection_;
    std::string data_path_;
    std::string place_;  // the company file's own path and the user, for the sign-in memory
    FileMark mark_;
    std::optional<KeptCompany> kept_;
};

// The data-objects engine: the owner of the workspaces and of the sign-in memory they share.
class SdoEngine {
  public:
    class WorkspaceList {
      public:
        explicit WorkspaceList(LoginVerifier& verifier) : verifier_(verifier) {}
        // The workspace of that name, made when it does not exist yet.
        Workspace& Add(const std::string& name);
        Workspace* Item(const std::string& name);
        void Remove(const std::string& name);
        std::size_t Count() const { return workspaces_.size(); }

      private:
        LoginVerifier& verifier_;
        std::map<std::string, std::unique_ptr<Workspace>> workspaces_;
    };

    SdoEngine() : workspaces_(verifier_) {}
    WorkspaceList& Workspaces() { return workspaces_; }

  private:
    LoginVerifier verifier_;
    WorkspaceList workspaces_;
};

}  // namespace ovrin::sdo
