// save_inspect: prints the document inside a save file, or writes a save file from a document.
//
//   save_inspect FILE                 decode FILE and print its JSON document, indented
//   save_inspect --raw FILE           the same, printing the document exactly as stored
//   save_inspect --encode DOC FILE    encipher the JSON text in DOC into FILE (replacing it)
//
// The pass phrase is the one configured on the scene's SaveSystem. It is read from the
// environment variable BUZZCUT_SAVE_KEK, or from the first line of the file named by
// BUZZCUT_SAVE_KEK_FILE, never from the command line (where other users' process lists see it),
// and it is never printed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "game/persistence/SaveFormat.h"

namespace {

int Usage() {
    std::cerr << "usage: save_inspect [--raw] FILE\n"
                 "       save_inspect --encode DOC FILE\n"
                 "pass phrase from $BUZZCUT_SAVE_KEK or the first line of $BUZZCUT_SAVE_KEK_FILE\n";
    return 2;
}

std::optional<std::string> PassPhrase() {
    if (const char* k = std::getenv("BUZZCUT_SAVE_KEK"); k && *k) return std::string(k);
    if (const char* f = std::getenv("BUZZCUT_SAVE_KEK_FILE"); f && *f) {
        auto text = engine::Files::Read(f, 4096);
        if (!text) return std::nullopt;
        std::string line = text->substr(0, text->find_first_of("\r\n"));
        if (!line.empty()) return line;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool raw = false, encode = false;
    std::vector<std::string> paths;
    for (auto& a : args) {
        if (a == "--raw") raw = true;
        else if (a == "--encode") encode = true;
        else if (a == "-h" || a == "--help") return Usage();
        else paths.push_back(a);
    }
    if (paths.size() != (encode ? 2u : 1u)) return Usage();
    auto kek = PassPhrase();
    if (!kek) {
        std::cerr << "save_inspect: no pass phrase (set BUZZCUT_SAVE_KEK or BUZZCUT_SAVE_KEK_FILE)\n";
        return 2;
    }

    if (encode) {
        auto doc = engine::Files::Read(paths[0], engine::Files::kScriptLimit);
        if (!doc) { std::cerr << "save_inspect: cannot read " << paths[0] << "\n"; return 1; }
        // The game writes compact JSON; re-dumping keeps the key order and drops the whitespace.
        std::string compact;
        try {
            compact = nlohmann::ordered_json::parse(*doc).dump();
        } catch (const std::exception& e) {
            std::cerr << "save_inspect: " << paths[0] << " is not JSON: " << e.what() << "\n";
            return 1;
        }
        auto text = game::SaveFormat::Encode(compact, *kek);
        if (!text || !engine::Files::WriteAtomic(paths[1], *text)) {
            std::cerr << "save_inspect: cannot write " << paths[1] << "\n";
            return 1;
        }
        return 0;
    }

    auto text = engine::Files::Read(paths[0], engine::Files::kScriptLimit);
    if (!text) { std::cerr << "save_inspect: cannot read " << paths[0] << "\n"; return 1; }
    game::SaveFormat::Decoded d = game::SaveFormat::Decode(*text, *kek);
    if (!d.Document) { std::cerr << "save_inspect: " << paths[0] << ": " << d.Error << "\n"; return 1; }
    if (d.Document->empty()) { std::cerr << "save_inspect: empty document (the game treats it as no save)\n"; return 1; }
    if (raw) { std::cout << *d.Document << "\n"; return 0; }
    try {
        std::cout << nlohmann::ordered_json::parse(*d.Document).dump(2) << "\n";
    } catch (const std::exception& e) {
        std::cerr << "save_inspect: deciphered, but the document is not JSON (" << e.what() << "); raw text:\n";
        std::cout << *d.Document << "\n";
        return 1;
    }
    return 0;
}
