#pragma once
// The contract of a saved service: it hands the save system a record of its state and takes one
// back. ISaveData marks the records; each service defines its own nested SaveData.
#include <memory>

#include "engine/core/Log.h"

namespace game {

struct ISaveData {
    virtual ~ISaveData() = default;
};

class ISaveable {
public:
    virtual ~ISaveable() = default;
    virtual std::shared_ptr<ISaveData> Serialize() = 0;
    virtual void Deserialize(std::shared_ptr<ISaveData> saveData) = 0;

protected:
    // What every Deserialize does first: the record as the service's own type, or none (with an
    // error naming the service) when it belongs to another service, which then changes nothing.
    template <class Record>
    static std::shared_ptr<Record> OwnRecord(const std::shared_ptr<ISaveData>& saveData, const char* service) {
        auto d = std::dynamic_pointer_cast<Record>(saveData);
        if (!d) engine::Log::Error(service, " was handed a record of another service");
        return d;
    }
};

}  // namespace game
