#pragma once
// SaveSystem: builds the one save file from LevelsSystem, CoinsSystem and ShopData (always in that
// order) and restores them from it. It reads the file in its creation hook, at order -500, so the
// counters, coins and skins are back before any order-0 service (GameController) uses them. It
// writes on pause (not on resume), on quit and when GameController wins a level; nothing else.
//
// The document, in key order:
//   {"Time":<local ticks>,"LevelsSystem":{"CurrentLevelIndex":i,"LevelCount":n},
//    "CoinsSystem":{"Coins":c},"ShopData":{"PurchasedSkins":[...],"PlayerSkin":s}}
// and its file encoding is SaveFormat's. "Time" is written and never read.
//
// Keeping progress safe:
//   - the file is replaced atomically (temporary file, then rename), never left half-written;
//   - a file that exists but cannot be read changes no service and is kept aside as
//     "<file>.unreadable-<UTC time>-<n>" (the newest few are kept) before the next save replaces
//     it, with one warning saying why; while no copy can be made, it is not replaced at all.
//     Unreadable is anything but a regular file within Files::kSmallDocumentLimit that deciphers
//     to a non-empty JSON object no deeper than JsonRead::kMaxDepth, and any failure on the way;
//   - level counters and coins outside what the game's arithmetic can take are clamped on load,
//     with one warning;
//   - the whole document is parsed before any service is touched, so a bad field anywhere leaves
//     every service as it was;
//   - nothing is written before the file has been read, or while a saved service is missing
//     from the scene, since either would overwrite saved progress with defaults.
#include <optional>
#include <string>

#include "game/core/Singleton.h"

namespace game {

class SaveSystem : public Singleton<SaveSystem> {
public:
    // Configured in the scene. The pass phrase derives the cipher key and IV; it must stay the
    // same across versions or existing files become unreadable. It is never logged.
    std::string m_Kek;
    std::string m_SaveName;

    int ExecutionOrder() const override { return -500; }

    // True when the file was written (the game itself ignores the result).
    bool SaveGame();
    // The same read as at creation; true when a document was read and applied.
    bool LoadGame();
    // The document text built from the three saved services.
    std::string Serialize();
    // Maintenance: removes the file and every preference key, and resets the three services.
    void DeleteSave();
    // The player's "Clear progress": the progress as it stands is saved and that file kept aside
    // as a copy (as an unreadable file is, Files::KeepAside), then the three services start
    // afresh and the fresh state is saved. Returns the copy's path; nothing (and nothing
    // cleared) when no copy could be kept, with the reason in `why`.
    std::optional<std::string> ClearProgress(std::string* why = nullptr);

    std::string SaveFilePath() const;
    // Where this run's read kept the unreadable file ("<file>.unreadable-<UTC time>-<n>"); empty
    // when the file was readable or absent.
    const std::string& UnreadableCopyPath() const { return m_UnreadableCopy; }

    struct SaveFile;  // the document's record; defined where it is read and written

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

protected:
    void OnAwake() override;

private:
    bool WriteLocalSave(const std::string& jsonText);
    bool ReadLocalSave();
    void Deserialize(const std::string& jsonText);
    void ClearSaveableData();
    bool ConfigurationUsable() const;
    bool KeepUnreadableFile();

    bool m_ReadDone = false;  // a save before the read would replace progress with defaults
    bool m_Unkept = false;    // the file read at start is unreadable and has no copy yet
    std::string m_UnreadableCopy;
};

}  // namespace game
