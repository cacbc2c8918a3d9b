#pragma once
// The sender of the manifestation events stood in for, on a store's SQLite
// file: it registers the event of every key but the one it is told to
// refuse, as the authority answers, and writes the status that event stands
// for into the file, as the real sender keeps it, so the list read again
// shows it.
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "contract/TManifestationDesk.h"

class TStandInDesk : public server::TManifestationDesk {
public:
    explicit TStandInDesk(std::filesystem::path file) : file_(std::move(file)) {}

    std::vector<server::TManifestationOutcome> Manifest(const server::TManifestationRequest& request,
                                                        const std::function<void(std::size_t)>&) override {
        requests.push_back(request);
        std::vector<server::TManifestationOutcome> outcomes;
        for (const std::string& key : request.AccessKeys) {
            if (key == refused) {
                outcomes.push_back({key, 650, kRefusal, ""});
                continue;
            }
            outcomes.push_back({key, 135, "Evento registrado e vinculado a NF-e", "135240000000001"});
            SetStatus(key, StatusOf(request.Event));
        }
        return outcomes;
    }

    static constexpr const char* kRefusal = "Rejeição: Evento de Operação não Realizada para NF-e já confirmada";
    std::vector<server::TManifestationRequest> requests;
    std::string refused;

private:
    // The screen's status code of a note with that event registered.
    static const char* StatusOf(server::TManifestationEvent event) {
        switch (event) {
            case server::TManifestationEvent::Confirmation: return "1";
            case server::TManifestationEvent::Unknown: return "2";
            case server::TManifestationEvent::NotDone: return "3";
            case server::TManifestationEvent::Awareness: return "4";
        }
        return "0";
    }

    void SetStatus(const std::string& key, const char* status) const {
        sqlite3* db = nullptr;
        sqlite3_stmt* update = nullptr;
        bool written =
            sqlite3_open(file_.c_str(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "UPDATE received_notes SET manifestation_status = ?1 WHERE access_key = ?2", -1,
                               &update, nullptr) == SQLITE_OK;
        if (written) {
            sqlite3_bind_text(update, 1, status, -1, SQLITE_STATIC);
            sqlite3_bind_text(update, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            written = sqlite3_step(update) == SQLITE_DONE &&
                      sqlite3_exec(db, "UPDATE store_generation SET generation = generation + 1", nullptr, nullptr,
                                   nullptr) == SQLITE_OK;
        }
        const std::string why = sqlite3_errmsg(db);
        sqlite3_finalize(update);
        sqlite3_close(db);
        if (!written) throw std::runtime_error("the stand-in desk could not write " + file_.string() + ": " + why);
    }

    std::filesystem::path file_;
};
