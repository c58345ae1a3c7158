// Tests only: writes the test league into a folder (the module's files,
// the game's in GAME) and the top-ten and all-time high it must show into
// a JSON file, texts in UTF-8.
//
//   write_test_league FOLDER EXPECTED.json

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "scores/league.h"
#include "scores/render.h"
#include "test_support/test_league.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_test_league FOLDER EXPECTED.json\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder / "GAME");
  for (const auto& [path, bytes] : scores::TestLeagueFiles()) {
    std::string host_path = path;
    for (char& c : host_path)
      if (c == '\\') c = '/';
    std::ofstream(folder / host_path, std::ios::binary) << bytes;
  }
  std::vector<std::string> bbs_names;
  const std::vector<scores::TestScore> top =
      scores::TestLeagueTopTen(&bbs_names);
  std::ofstream expected(argv[2], std::ios::binary);
  expected << "{\"top_ten\": [";
  for (size_t i = 0; i < top.size(); ++i) {
    expected << (i == 0 ? "" : ", ") << "{\"rank\": " << i + 1
             << ", \"player\": "
             << scores::JsonText(scores::Shown(top[i].player))
             << ", \"bbs\": " << scores::JsonText(scores::Shown(bbs_names[i]))
             << ", \"score\": " << top[i].score << "}";
  }
  expected << "], \"all_time_high\": {\"player\": \"Old Champion\", \"bbs\": "
              "\"OLD BBS\", \"score\": 12000}}\n";
  return expected ? 0 : 1;
}
