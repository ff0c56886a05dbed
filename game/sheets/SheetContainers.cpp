/*
 * Runs reload, cache load, cache save and id changes on a whole spreadsheet container, and reports
 * back once per operation. Each reload, load or save creates an AnswerCounter, starts the
 * operation on each member table, and gives each table its own callback from the counter. When the
 * last table has answered, the counter calls the caller's callback with the name passed in and the
 * lowest result. The callbacks keep the counter alive, so it outlives the function that made it.
 */
#include "game/sheets/SheetContainers.h"

#include <algorithm>

#include "game/tables/ItemSheet.h"
#include "game/tables/ShopSheet.h"

namespace golf {

// For uses shared_from_this, which works only when a shared_ptr already owns the counter, so
// counters have to be made here.
std::shared_ptr<AnswerCounter> AnswerCounter::Create(int members, SheetCallback onCallLoaded, std::string name) {
    return std::shared_ptr<AnswerCounter>(new AnswerCounter(members, std::move(onCallLoaded), std::move(name)));
}

// Keeps one flag per member, all unset, so that an answer can be tied to its member and not just
// counted.
AnswerCounter::AnswerCounter(int members, SheetCallback onCallLoaded, std::string name)
    : members_(members), answered_(static_cast<size_t>(members), false), onCallLoaded_(std::move(onCallLoaded)),
      name_(std::move(name)) {}

// The callback holds a shared_ptr to the counter, which lives until the last such callback is
// gone. The name a table answers with is ignored.
SheetCallback AnswerCounter::For(int index) {
    return [self = shared_from_this(), index](const std::string&, int result) { self->OnAnswer(index, result); };
}

void AnswerCounter::OnAnswer(int index, int result) {
    // A repeated answer from the same member is dropped; otherwise one table answering twice could
    // complete a two-member operation while the other is still busy.
    if (index < 0 || index >= members_ || answered_[static_cast<size_t>(index)]) return;
    answered_[static_cast<size_t>(index)] = true;
    ++countLoaded;
    // One poor result decides the whole: with answers 1 and 0, the reported result is at most 0.
    allResult = std::min(allResult, result);
    // The container's name is reported, whatever the members answered with.
    if (countLoaded == members_ && onCallLoaded_) onCallLoaded_(name_, allResult);
}

namespace {

template <class Container>
bool SetIds(Container& container, const char* what, const std::string& id, const std::vector<std::string>& gIds) {
    // The defaults must be applied before the caller's ids. If they came later, the first
    // EnsureFeedDefaults call would overwrite the shop or item ids set here.
    EnsureFeedDefaults();
    if (container.SetSpreadsheetId(id, gIds)) return true;
    engine::Log::Error(std::string("[SheetContainers] ") + what + " needs " + std::to_string(Container::memberCount) +
                       " worksheet ids, got " + std::to_string(gIds.size()) + "; ids unchanged");
    return false;
}

}  // namespace

void ShopSheetOps::Reload(const std::string& name, float timeout, SheetCallback onCallLoaded) {
    // The counter gets its own copy of the name, which is still needed below, and takes over the
    // callback, since only the counter calls it.
    auto counter = AnswerCounter::Create(ShopSheet::memberCount, std::move(onCallLoaded), name);
    ShopSheet& c = ShopSheet::Instance();
    // The golf:: prefix is needed because inside this member function a plain Reload would find
    // the member and hide the free function. The index must differ for each table and together
    // they must cover 0 to memberCount - 1, or the final report never comes.
    golf::Reload(c.bundle, name, timeout, counter->For(0));
    golf::Reload(c.drop, name, timeout, counter->For(1));
}

// Even if the first table answers before its call returns, only one of two answers is in, so the
// report waits for the second.
void ShopSheetOps::FileLoad(const std::string& name, const std::string& path, SheetCallback onCallLoaded) {
    auto counter = AnswerCounter::Create(ShopSheet::memberCount, std::move(onCallLoaded), name);
    ShopSheet& c = ShopSheet::Instance();
    golf::FileLoad(c.bundle, name, path, counter->For(0));
    golf::FileLoad(c.drop, name, path, counter->For(1));
}

// Both tables receive the same name and path.
void ShopSheetOps::FileSave(const std::string& name, const std::string& path, SheetCallback onCallLoaded) {
    auto counter = AnswerCounter::Create(ShopSheet::memberCount, std::move(onCallLoaded), name);
    ShopSheet& c = ShopSheet::Instance();
    golf::FileSave(c.bundle, name, path, counter->For(0));
    golf::FileSave(c.drop, name, path, counter->For(1));
}

bool ShopSheetOps::SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds) {
    return SetIds(ShopSheet::Instance(), "ShopSheet", id, gIds);
}

// The caller hears back after the fourth distinct answer, in whatever order the answers arrive.
void ItemSheetOps::Reload(const std::string& name, float timeout, SheetCallback onCallLoaded) {
    auto counter = AnswerCounter::Create(ItemSheet::memberCount, std::move(onCallLoaded), name);
    ItemSheet& c = ItemSheet::Instance();
    golf::Reload(c.driverInfo, name, timeout, counter->For(0));
    golf::Reload(c.avatarInfo, name, timeout, counter->For(1));
    golf::Reload(c.ballInfo, name, timeout, counter->For(2));
    golf::Reload(c.currencyInfo, name, timeout, counter->For(3));
}

// A table added to the container needs its own line with the next index here and in the reload and
// save functions, in step with memberCount.
void ItemSheetOps::FileLoad(const std::string& name, const std::string& path, SheetCallback onCallLoaded) {
    auto counter = AnswerCounter::Create(ItemSheet::memberCount, std::move(onCallLoaded), name);
    ItemSheet& c = ItemSheet::Instance();
    golf::FileLoad(c.driverInfo, name, path, counter->For(0));
    golf::FileLoad(c.avatarInfo, name, path, counter->For(1));
    golf::FileLoad(c.ballInfo, name, path, counter->For(2));
    golf::FileLoad(c.currencyInfo, name, path, counter->For(3));
}

// The tables are started one after another regardless of how earlier ones answer, so a failed save
// does not stop the rest.
void ItemSheetOps::FileSave(const std::string& name, const std::string& path, SheetCallback onCallLoaded) {
    auto counter = AnswerCounter::Create(ItemSheet::memberCount, std::move(onCallLoaded), name);
    ItemSheet& c = ItemSheet::Instance();
    golf::FileSave(c.driverInfo, name, path, counter->For(0));
    golf::FileSave(c.avatarInfo, name, path, counter->For(1));
    golf::FileSave(c.ballInfo, name, path, counter->For(2));
    golf::FileSave(c.currencyInfo, name, path, counter->For(3));
}

// The result is false, with a log line, when the container refuses the list of ids.
bool ItemSheetOps::SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds) {
    return SetIds(ItemSheet::Instance(), "ItemSheet", id, gIds);
}

// Even a single table goes through a counter, so the caller gets the name it passed in and at most
// one report, as with the larger containers.
void VersionSheetOps::Reload(const std::string& name, float timeout, SheetCallback onCallLoaded) {
    auto counter = AnswerCounter::Create(VersionSheet::memberCount, std::move(onCallLoaded), name);
    golf::Reload(VersionSheet::Instance().version, name, timeout, counter->For(0));
}

// The only answer is also the last one, so the caller's callback runs as soon as it arrives.
void VersionSheetOps::FileLoad(const std::string& name, const std::string& path, SheetCallback onCallLoaded) {
    auto counter = AnswerCounter::Create(VersionSheet::memberCount, std::move(onCallLoaded), name);
    golf::FileLoad(VersionSheet::Instance().version, name, path, counter->For(0));
}

// An empty callback is allowed, as the counter checks it before calling.
void VersionSheetOps::FileSave(const std::string& name, const std::string& path, SheetCallback onCallLoaded) {
    auto counter = AnswerCounter::Create(VersionSheet::memberCount, std::move(onCallLoaded), name);
    golf::FileSave(VersionSheet::Instance().version, name, path, counter->For(0));
}

// Shares SetIds with the other containers, so the shop and item defaults are applied here too if
// this is the first use.
bool VersionSheetOps::SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds) {
    return SetIds(VersionSheet::Instance(), "VersionSheet", id, gIds);
}

}  // namespace golf
