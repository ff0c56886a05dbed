/*
 * Runs the version check as a chain of callbacks: the cached version sheet is read, the sheet is
 * downloaded over it, and each downloaded row then sends its spreadsheet to the cache files or to
 * a download. Steps are handed on through Bind, so control moves from answer to answer, possibly
 * within one call. listUpdates holds the names still awaited, and the run completes when it
 * empties. The version cache is written once no download is outstanding, after the rows whose
 * tables were not replaced have been corrected.
 */
#include "game/sheets/SheetManager.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "game/sheets/FeedSettings.h"

namespace golf {

using VersionSheetTypes::Version;

std::string SheetManager::CacheFolder() const { return engine::DataFolder::Path(); }

SheetCallback SheetManager::Bind(void (SheetManager::*step)(const std::string&, int)) {
    // An answer that arrives after the manager is gone is dropped.
    return [self = engine::Ref<SheetManager>(this), step](const std::string& name, int result) {
        if (SheetManager* manager = self.Get()) (manager->*step)(name, result);
    };
}

// An empty operation is skipped, so a later call for the same id replaces just the operations it
// supplies. Without a reload operation an outdated row is not downloaded, and without setIds
// StartDownload neither checks nor sets ids.
void SheetManager::Register(const std::string& id, ReloadOp reload, FileOp fileSave, FileOp fileLoad,
                            SetIdsOp setIds) {
    if (reload) dicSheetReload[id] = std::move(reload);
    if (fileSave) dicSheetFileSave[id] = std::move(fileSave);
    if (fileLoad) dicSheetFileLoad[id] = std::move(fileLoad);
    if (setIds) dicSheetSetSpreadsheetId[id] = std::move(setIds);
}

void SheetManager::RunUpdate() {
    if (!IsUpdate) return;
    listUpdates.clear();
    listReloadFail.clear();
    listFileLoadFail.clear();
    dicSheetReload.clear();
    dicSheetFileSave.clear();
    dicSheetFileLoad.clear();
    dicSheetSetSpreadsheetId.clear();
    downloadsOutstanding_.clear();
    keepCachedVersion_.clear();
    forceDownloadNextRun_.clear();
    versionSavePending_ = false;
    completed_ = false;
    if (registerBuiltInSheets) {
        Register("Shop", ShopSheetOps::Reload, ShopSheetOps::FileSave, ShopSheetOps::FileLoad,
                 ShopSheetOps::SetSpreadsheetId);
        Register("Item", ItemSheetOps::Reload, ItemSheetOps::FileSave, ItemSheetOps::FileLoad,
                 ItemSheetOps::SetSpreadsheetId);
    }
    VersionSheetOps::FileLoad(kVersionStep, CacheFolder(), Bind(&SheetManager::OnCompleteVersionFileLoad));
}

void SheetManager::OnCompleteVersionFileLoad(const std::string& name, int result) {
    // The versions are copied out because the download that follows replaces the rows of this same
    // sheet. While no versions have been read, localVersions stays unset and every row counts as
    // outdated.
    if (result > 0) {
        std::vector<Version> versions;
        for (const auto& row : *VersionSheet::Instance().version.ToArray()) {
            Version v;
            v.id = row->id;
            v.version = row->version;
            versions.push_back(std::move(v));
        }
        localVersions = std::move(versions);
    }
    // Listed before the download starts, this name stays until the version cache is saved or the
    // download fails, so tables that answer earlier cannot empty the list and end the run.
    AddUpdateList(name);
    VersionSheetOps::Reload(name, timeOut, Bind(&SheetManager::OnCompleteVersionReload));
}

void SheetManager::OnCompleteVersionReload(const std::string& name, int result) {
    if (result < 0) {
        AddReloadFailList(name);
        OnCompleteCheck(name);
        return;
    }
    versionStepName_ = name;
    // Must be on before the loop: a cache load that fails inside it is noted for a forced download
    // only while this flag is set.
    versionSavePending_ = true;
    // A copy of the handles: the steps below may answer at once and must not see a changed list.
    auto rows = *VersionSheet::Instance().version.ToArray();
    for (const auto& rowPtr : rows) {
        const Version& row = *rowPtr;
        bool current = false;
        // An equal or higher cached version is current: cached 200 against a downloaded 200 loads
        // the cache files, against 201 it downloads. A negative downloaded version skips the
        // comparison and is never current.
        if (localVersions && row.version >= 0)
            for (const auto& local : *localVersions)
                if (local.id == row.id && local.version >= row.version) current = true;
        AddUpdateList(row.id);
        if (current) {
            OnSheetsFileLoad(row.id);
        } else if (dicSheetReload.count(row.id)) {
            engine::Log::Info("Run " + row.id);
            if (!StartDownload(row)) {
                AddReloadFailList(row.id);
                keepCachedVersion_.insert(row.id);
                OnSheetsFileLoad(row.id);
            }
        } else {
            // Nothing can download it: it stays pending, and the cache keeps its old version.
            keepCachedVersion_.insert(row.id);
        }
    }
    // Covers a run that started no download. With downloads still outstanding this does nothing,
    // and the last answer triggers the save from OnCompleteSheets.
    SaveVersionWhenDownloadsAnswered();
}

// False means that nothing was started and the caller has to fall back to the cache. After true
// the answer goes to OnCompleteSheets, possibly before this returns.
bool SheetManager::StartDownload(const Version& row) {
    if (auto setIds = dicSheetSetSpreadsheetId.find(row.id); setIds != dicSheetSetSpreadsheetId.end()) {
        bool valid = IsValidSheetId(row.spreadsheetId);
        for (const auto& g : row.gId) valid = valid && IsValidSheetId(g);
        if (!valid) {
            engine::Log::Error("[SheetManager] " + row.id +
                               ": the version sheet gives ids that cannot go into a feed address; not downloaded");
            return false;
        }
        if (!setIds->second(row.spreadsheetId, row.gId)) {
            engine::Log::Error("[SheetManager] " + row.id + ": the version sheet lists " +
                               std::to_string(row.gId.size()) + " worksheet ids, too few; not downloaded");
            return false;
        }
    }
    // The name goes in before the call because an answer given at once erases it; inserted
    // afterwards, it would stay and hold back the version save.
    downloadsOutstanding_.insert(row.id);
    dicSheetReload[row.id](row.id, timeOut, Bind(&SheetManager::OnCompleteSheets));
    return true;
}

void SheetManager::SaveVersionWhenDownloadsAnswered() {
    if (!versionSavePending_ || !downloadsOutstanding_.empty()) return;
    versionSavePending_ = false;
    auto& sheet = VersionSheet::Instance().version;
    // With Item cached at 300 and listed at 301, a failed download records 300, so the next run
    // compares 300 with 301 and tries again. If its cache files were unusable too, -1 is recorded,
    // which is below every version that takes part in the comparison. The corrected rows go back
    // into the sheet because FileSave writes what the sheet holds.
    if (!keepCachedVersion_.empty() || !forceDownloadNextRun_.empty()) {
        VersionSheetTypes::SheetVersion::RowArray rows;
        for (const auto& row : *sheet.ToArray()) {
            const bool force = forceDownloadNextRun_.count(row->id) > 0;
            if (!force && !keepCachedVersion_.count(row->id)) {
                rows.push_back(row);
                continue;
            }
            // The tables in use are the cached ones: record their version, or one that is
            // always outdated when none was cached.
            auto kept = std::make_shared<Version>(*row);
            kept->version = -1;
            if (localVersions && !force)
                for (const auto& local : *localVersions)
                    if (local.id == row->id) {
                        kept->version = local.version;
                        break;
                    }
            rows.push_back(std::move(kept));
        }
        sheet.SetRows(std::move(rows));
    }
    VersionSheetOps::FileSave(versionStepName_, CacheFolder(), Bind(&SheetManager::OnCompleteVersionFileSave));
}

void SheetManager::OnCompleteVersionFileSave(const std::string& name, int result) {
    engine::Log::Info("OnCompleteVersionFileSave " + name + " " + std::to_string(result));
    OnCompleteCheck(name);
}

void SheetManager::OnSheetsFileLoad(const std::string& name) {
    auto load = dicSheetFileLoad.find(name);
    if (load == dicSheetFileLoad.end()) return;
    load->second(name, CacheFolder(), Bind(&SheetManager::OnCompleteSheetsFileLoad));
}

void SheetManager::OnCompleteSheets(const std::string& name, int result) {
    // An answer whose name is not outstanding, such as one from before a RunUpdate that cleared
    // the set, still reaches the cache files but neither marks the row here nor triggers the
    // version save.
    bool ofThisRun = downloadsOutstanding_.erase(name) > 0;
    if (result < 0) {
        AddReloadFailList(name);
        if (ofThisRun) keepCachedVersion_.insert(name);
        OnSheetsFileLoad(name);
    } else if (auto save = dicSheetFileSave.find(name); save != dicSheetFileSave.end()) {
        save->second(name, CacheFolder(), Bind(&SheetManager::OnCompleteSheetsFileSave));
    }
    // Has to follow the fallback load above, whose failure must reach forceDownloadNextRun_ before
    // the version rows are written.
    if (ofThisRun) SaveVersionWhenDownloadsAnswered();
}

void SheetManager::OnCompleteSheetsFileLoad(const std::string& name, int result) {
    engine::Log::Info("OnCompleteSheetsFileLoad " + name + " " + std::to_string(result));
    if (result < 0) {
        AddFileLoadFailList(name);
        // Without usable cache files the next run must download this spreadsheet again.
        if (versionSavePending_) forceDownloadNextRun_.insert(name);
    }
    OnCompleteCheck(name);
}

void SheetManager::OnCompleteSheetsFileSave(const std::string& name, int result) {
    engine::Log::Info("OnCompleteSheetsFileSave " + name + " " + std::to_string(result));
    OnCompleteCheck(name);
}

void SheetManager::AddUpdateList(const std::string& name) {
    if (std::find(listUpdates.begin(), listUpdates.end(), name) == listUpdates.end()) listUpdates.push_back(name);
}

void SheetManager::DelUpdateList(const std::string& name) {
    auto it = std::find(listUpdates.begin(), listUpdates.end(), name);
    if (it != listUpdates.end()) listUpdates.erase(it);
}

void SheetManager::AddReloadFailList(const std::string& name) {
    if (std::find(listReloadFail.begin(), listReloadFail.end(), name) == listReloadFail.end())
        listReloadFail.push_back(name);
}

void SheetManager::AddFileLoadFailList(const std::string& name) {
    if (std::find(listFileLoadFail.begin(), listFileLoadFail.end(), name) == listFileLoadFail.end())
        listFileLoadFail.push_back(name);
}

// The run ends with the name that empties listUpdates. AddUpdateList admits a name once, so
// removing one entry is enough.
void SheetManager::OnCompleteCheck(const std::string& name) {
    DelUpdateList(name);
    if (listUpdates.empty()) OnCompleteAll();
}

// Failures do not prevent completion: completed_ turns true even when the fail lists hold names,
// so a caller has to read those lists as well.
void SheetManager::OnCompleteAll() {
    completed_ = true;
    engine::Log::Info("OnCompleteAll listReloadFail " + std::to_string(listReloadFail.size()) +
                      " listFileLoadFail : " + std::to_string(listFileLoadFail.size()));
}

}  // namespace golf
