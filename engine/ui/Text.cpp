/*
 * Cuts the label's string into copied lines, dropping the breaks.
 */
#include "engine/ui/Text.h"

namespace engine {

std::vector<std::string> Text::Lines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = m_Text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(m_Text.substr(start));
            return lines;
        }
        lines.push_back(m_Text.substr(start, nl - start));
        // For "a\n" start becomes 2, the length, where substr still yields "".
        start = nl + 1;
    }
}

}  // namespace engine
