#include "ReadFromBothEnds.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PendingListRows.h"
#include "TKeptNotes.h"
#include "log/Escaped.h"
#include "log/Log.h"

namespace server {

namespace {

// Shorter lists are read by the front alone: a second read would not pay
// for its start.
constexpr std::size_t HelpAfter = 4096;
constexpr std::size_t CheckEvery = 256;

// A note's place in the list: the query's order.
struct TNoteKey {
    TDateTime IssuedAt;
    std::string AccessKey;
    auto operator<=>(const TNoteKey&) const = default;
};

TNoteKey KeyOf(const TAwaitingNote& note) { return {note.IssuedAt, std::string(note.AccessKey)}; }

bool Before(const TAwaitingNote& note, const TNoteKey& key) {
    if (note.IssuedAt != key.IssuedAt) return note.IssuedAt < key.IssuedAt;
    return note.AccessKey < std::string_view(key.AccessKey);
}

// What the two reads tell each other, under mutex; kept is the back's own
// until it stops.
struct TMeeting {
    std::mutex mutex;
    std::condition_variable backStopped;
    std::int64_t generation = 0;         // the front's, set before the back starts
    std::optional<TNoteKey> frontLast;   // the last note the front wrote
    std::optional<TNoteKey> backLowest;  // the back holds every note from it to the last
    bool stop = false;                   // the front wants no more notes
    bool backRunning = false;
    std::vector<TKeptNotes> kept;  // the back's notes, from the last
};

// Says where the back stands; whether it is to go on.
bool BackTells(TMeeting& m, const TAwaitingNote& note) {
    std::lock_guard lock(m.mutex);
    m.backLowest = KeyOf(note);
    return !m.stop && (!m.frontLast || *m.frontLast < *m.backLowest);
}

void ReadBack(TStore& store, const std::string& company, const std::string& ie, TMeeting& m) {
    std::size_t count = 0;
    const auto keep = [&](const TAwaitingNote& note) {
        if (m.kept.empty() || m.kept.back().Full()) m.kept.emplace_back();
        m.kept.back().AddBefore(note);
        return ++count % CheckEvery != 0 || BackTells(m, note);
    };
    const auto sameNotes = [&](std::int64_t generation) {
        std::lock_guard lock(m.mutex);
        return generation == m.generation && !m.stop;
    };
    try {
        store.ReadAwaitingNotes(company, ie, TListEnd::Last, {sameNotes, keep});
    } catch (const std::exception& e) {
        LogWarning("rdm: reading the notes of " + Escaped(company) + "/" + Escaped(ie) +
                   " from the last failed; the call reads them alone: " + e.what());
    }
    // What it kept runs without a gap from the last note, whatever ended it.
    std::lock_guard lock(m.mutex);
    if (!m.kept.empty()) m.backLowest = KeyOf(m.kept.back().First());
    m.backRunning = false;
    m.backStopped.notify_all();
}

// The back stops, when it was started, on every way out of the front.
class TBackStop {
public:
    explicit TBackStop(TMeeting& m) : m_(m) {}
    ~TBackStop() { Stop(); }
    TBackStop(const TBackStop&) = delete;
    TBackStop& operator=(const TBackStop&) = delete;

    void Stop() {
        std::unique_lock lock(m_.mutex);
        m_.stop = true;
        m_.backStopped.wait(lock, [this] { return !m_.backRunning; });
    }

private:
    TMeeting& m_;
};

bool StartBack(TStore& store, TWorkerPool& helpers, std::string_view company, std::string_view ie,
               const std::shared_ptr<TMeeting>& m) {
    m->backRunning = true;
    const bool started = helpers.TryRun([&store, company = std::string(company), ie = std::string(ie), m] {
        ReadBack(store, company, ie, *m);
    });
    if (!started) m->backRunning = false;
    return started;
}

// Writes the back's notes from `from` on, in the list's order; how many.
// The batches from the lowest: those the back kept after the front last
// heard it may lie wholly before `from`; once one reaches it, the rest follow.
std::size_t WriteBackFrom(const std::vector<TKeptNotes>& kept, const TNoteKey& from, TDataPacketWriter& packet) {
    std::size_t written = 0;
    for (auto batch = kept.rbegin(); batch != kept.rend(); ++batch) {
        const std::size_t before = written == 0 ? batch->CountBefore(from.IssuedAt, from.AccessKey) : 0;
        if (before == batch->Size()) continue;
        AppendKeptNotes(packet, *batch, before);
        written += batch->Size() - before;
    }
    return written;
}

}  // namespace

std::size_t ReadAwaitingNotesFromBothEnds(TStore& store, TWorkerPool& helpers, std::string_view company,
                                          std::string_view ie, TDataPacketWriter& packet, std::string_view reader) {
    const auto m = std::make_shared<TMeeting>();
    const bool mayHelp = store.StepsInProcess() && helpers.Size() > 0;
    std::optional<TBackStop> back;
    std::optional<TNoteKey> limit;      // the back's lowest, as the front last heard it
    std::optional<TNoteKey> stoppedAt;  // the first note the front did not write
    std::size_t written = 0;
    const auto frontTells = [&](const TAwaitingNote& note) {
        std::lock_guard lock(m->mutex);
        m->frontLast = KeyOf(note);
        limit = m->backLowest;
    };
    const auto front = [&](const TAwaitingNote& note) {
        if (limit && !Before(note, *limit)) {
            stoppedAt = KeyOf(note);
            return false;
        }
        AppendPendingNote(packet, note);
        if (++written % CheckEvery != 0) return true;
        if (mayHelp && !back && written >= HelpAfter && StartBack(store, helpers, company, ie, m)) back.emplace(*m);
        if (back) frontTells(note);
        return true;
    };
    // The generation is asked for only when a back may join: before the
    // note whose writing may start it, so that a short list pays no query.
    TStore::TAwaitingNotesRead read{nullptr, front, 0, reader};
    if (mayHelp) {
        read.AtGeneration = [&m](std::int64_t generation) {
            m->generation = generation;
            return true;
        };
        read.GenerationBefore = HelpAfter - 1;
    }
    store.ReadAwaitingNotes(company, ie, TListEnd::First, read);
    if (!back) return 0;
    back->Stop();
    return stoppedAt ? WriteBackFrom(m->kept, *stoppedAt, packet) : 0;
}

}  // namespace server
