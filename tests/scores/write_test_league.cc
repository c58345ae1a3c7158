// Tests only: writes a league into a folder (the module's files, the
// game's in GAME) and the top-ten and all-time high it must show into a
// JSON file, texts in UTF-8: the test league, or with "plain" the plain
// league that the README's picture shows.
//
//   write_test_league FOLDER EXPECTED.json [plain]

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "core/text.h"
#include "scores/league.h"
#include "scores/render.h"
#include "test_support/test_league.h"

int main(int argc, char** argv) {
  const bool plain = argc == 4 && std::string(argv[3]) == "plain";
  if (argc != 3 && !plain) {
    std::cerr << "usage: write_test_league FOLDER EXPECTED.json [plain]\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder / "GAME");
  for (const auto& [path, bytes] : plain ? test_support::PlainLeagueFiles()
                                         : test_support::TestLeagueFiles()) {
    std::string host_path = path;
    for (char& c : host_path)
      if (c == '\\') c = '/';
    std::ofstream(folder / host_path, std::ios::binary) << bytes;
  }
  std::vector<std::string> bbs_names;
  const std::vector<test_support::TestScore> top =
      test_support::TestLeagueTopTen(&bbs_names,
                                     plain ? test_support::PlainLeagueBbses()
                                           : test_support::TestLeagueBbses());
  std::ofstream expected(argv[2], std::ios::binary);
  expected << "{\"top_ten\": [";
  for (size_t i = 0; i < top.size(); ++i) {
    // Both leagues' member that left sent its name as "Gone BBS".
    const bool left = core::Upper(bbs_names[i]) == "GONE BBS";
    expected << (i == 0 ? "" : ", ") << "{\"rank\": " << i + 1
             << ", \"player\": "
             << scores::JsonText(scores::Shown(top[i].player))
             << ", \"bbs\": " << scores::JsonText(scores::Shown(bbs_names[i]))
             << ", \"score\": " << top[i].score
             << ", \"left_league\": " << (left ? "true" : "false") << "}";
  }
  expected << "], \"all_time_high\": {\"player\": \"Old Champion\", \"bbs\": "
              "\"OLD BBS\", \"score\": 12000}, \"left\": \"Gone BBS\"}\n";
  return expected ? 0 : 1;
}
