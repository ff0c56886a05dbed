// The version check: keeps the last downloaded version sheet in the data folder and, on each
// run, downloads it again and decides per design spreadsheet whether its cached tables are
// current (load them from the cache files) or outdated (download them and cache them). It runs
// once before the first frame of the object that carries it, or on RunUpdate().
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/core/Singleton.h"
#include "game/sheets/SheetContainers.h"
#include "game/sheets/VersionSheet.h"

namespace golf {

class SheetManager : public SingletonComponent<SheetManager> {
public:
    using ReloadOp = std::function<void(const std::string& name, float timeout, SheetCallback)>;
    using FileOp = std::function<void(const std::string& name, const std::string& path, SheetCallback)>;
    using SetIdsOp = std::function<bool(const std::string& id, const std::vector<std::string>& gIds)>;

    // The name that stands for the version step in the lists and log lines.
    static constexpr const char* kVersionStep = "Verion";

    void Start() override { RunUpdate(); }

    // Starts a run of the check; nothing when IsUpdate is off.
    void RunUpdate();

    // Registers a spreadsheet's container operations under its name in the version sheet.
    // RunUpdate empties the registrations and then registers "Shop" and "Item" itself unless
    // registerBuiltInSheets is false; further names may be registered until the version
    // download answers.
    void Register(const std::string& id, ReloadOp reload, FileOp fileSave, FileOp fileLoad, SetIdsOp setIds);

    bool registerBuiltInSheets = true;
    void SetIsUpdate(bool on) { IsUpdate = on; }
    void SetTimeOut(float seconds) { timeOut = seconds; }
    float TimeOut() const { return timeOut; }

    const std::vector<std::string>& PendingList() const { return listUpdates; }
    const std::vector<std::string>& ReloadFailList() const { return listReloadFail; }
    const std::vector<std::string>& FileLoadFailList() const { return listFileLoadFail; }
    bool Completed() const { return completed_; }

private:
    void OnCompleteVersionFileLoad(const std::string& name, int result);
    void OnCompleteVersionReload(const std::string& name, int result);
    void OnCompleteVersionFileSave(const std::string& name, int result);
    void OnSheetsFileLoad(const std::string& name);
    void OnCompleteSheets(const std::string& name, int result);
    void OnCompleteSheetsFileLoad(const std::string& name, int result);
    void OnCompleteSheetsFileSave(const std::string& name, int result);
    void AddUpdateList(const std::string& name);
    void DelUpdateList(const std::string& name);
    void AddReloadFailList(const std::string& name);
    void AddFileLoadFailList(const std::string& name);
    void OnCompleteCheck(const std::string& name);
    void OnCompleteAll();

    bool StartDownload(const VersionSheetTypes::Version& row);
    void SaveVersionWhenDownloadsAnswered();
    SheetCallback Bind(void (SheetManager::*step)(const std::string&, int));
    std::string CacheFolder() const;

    bool IsUpdate = true;
    float timeOut = 10.0f;
    std::optional<std::vector<VersionSheetTypes::Version>> localVersions;
    std::map<std::string, ReloadOp> dicSheetReload;
    std::map<std::string, FileOp> dicSheetFileSave;
    std::map<std::string, FileOp> dicSheetFileLoad;
    std::map<std::string, SetIdsOp> dicSheetSetSpreadsheetId;
    std::vector<std::string> listUpdates;
    std::vector<std::string> listReloadFail;
    std::vector<std::string> listFileLoadFail;

    // The version cache is written once every table download of the run has answered, so that
    // it never records a version whose tables were not downloaded.
    std::set<std::string> downloadsOutstanding_;
    std::set<std::string> keepCachedVersion_;
    std::set<std::string> forceDownloadNextRun_;
    bool versionSavePending_ = false;
    std::string versionStepName_;
    bool completed_ = false;
};

}  // namespace golf
