#include "engine/platform/Haptics.h"

namespace engine {

bool Haptics::IsSupported() {
    ++s_Queries;
    if (s_Backend) {
        try {
            return s_Backend->Supported();
        } catch (...) {
            return false;
        }
    }
    return s_RecorderSupported;
}

void Haptics::Impact(HapticImpact type) {
    if (!s_Active) return;
    if (!s_Backend) {
        s_Recorded.push_back(type);
        return;
    }
    try {
        s_Backend->Impact(type);
    } catch (...) {
        // A failed buzz is not worth a report; the game goes on.
    }
}

void Haptics::Reset() {
    s_Backend = nullptr;
    s_Active = true;
    s_RecorderSupported = true;
    s_Queries = 0;
    s_Recorded.clear();
}

}  // namespace engine
