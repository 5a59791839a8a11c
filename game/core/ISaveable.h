#pragma once
// The contract of a saved service: it hands the save system a record of its state and takes one
// back. ISaveData marks the records; each service defines its own nested SaveData.
#include <memory>

namespace game {

struct ISaveData {
    virtual ~ISaveData() = default;
};

class ISaveable {
public:
    virtual ~ISaveable() = default;
    virtual std::shared_ptr<ISaveData> Serialize() = 0;
    virtual void Deserialize(std::shared_ptr<ISaveData> saveData) = 0;
};

}  // namespace game
