// Every program of the package answers --help and --version on standard
// output with exit code 0 and leaves the folder it runs in as it was, also
// one that holds the converters' inputs; the converters refuse any other
// argument and still convert when given none.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/version.h"
#include "test_support/run_program.h"
#include "test_support/scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  const char* path;
};

const Program kPrograms[] = {
    {"TLM-IBBS", TLM_IBBS_PROGRAM},     {"DIRLIST", DIRLIST_PROGRAM},
    {"GAMEUPG", GAMEUPG_PROGRAM},       {"CFGUPG", CFGUPG_PROGRAM},
    {"TLM-SCORES", TLM_SCORES_PROGRAM},
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder as the converters find it: the game's old TOLM.GBL and TOLM.DAT
// and the module's old 510-byte TLM-IBBS.CFG, side by side.
class ConverterInputs {
 public:
  ConverterInputs() : folder_(temp_.path()) {
    Put("TOLM.GBL", std::string(88, 'g'));
    Put("TOLM.DAT", std::string(2 * 59, 'u'));
    Put("TLM-IBBS.CFG", std::string(510, ' '));
  }

  // Every file of the folder with its bytes.
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder_))
      contents[entry.path().filename().string()] = Slurp(entry.path());
    return contents;
  }

  // Runs the program with the arguments in the folder.
  test_support::ProgramRun Run(const char* program,
                               std::vector<std::string> args) const {
    args.insert(args.begin(), program);
    return test_support::RunProgram(program, args, folder_);
  }

 private:
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  test_support::ScopedTempDir temp_;
  fs::path folder_;
};

TEST(HelpAndVersionTest, AnsweredOnStandardOutputChangingNothing) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ConverterInputs folder;
    const auto before = folder.Contents();

    const test_support::ProgramRun help = folder.Run(program.path, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + program.name, 0), 0u)
        << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const test_support::ProgramRun version =
        folder.Run(program.path, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out,
              std::string(program.name) + " " + core::kVersion + "\n");
    EXPECT_EQ(version.err, "");

    EXPECT_EQ(folder.Contents(), before);
  }
}

TEST(HelpAndVersionTest, ConvertersRefuseOtherArgumentsChangingNothing) {
  const std::vector<std::vector<std::string>> wrong = {
      {"-h"}, {"TOLM.GBL"}, {"--help", "extra"}, {"--force"}};
  for (const char* path : {GAMEUPG_PROGRAM, CFGUPG_PROGRAM}) {
    ConverterInputs folder;
    const auto before = folder.Contents();
    const std::string usage = folder.Run(path, {"--help"}).out;
    for (const auto& args : wrong) {
      SCOPED_TRACE(std::string(path) + " " + args[0]);
      const test_support::ProgramRun outcome = folder.Run(path, args);
      EXPECT_EQ(outcome.code, 2);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, usage);
    }
    EXPECT_EQ(folder.Contents(), before);
  }
}

TEST(HelpAndVersionTest, ConvertersWithoutArgumentsStillConvert) {
  ConverterInputs folder;
  EXPECT_EQ(folder.Run(GAMEUPG_PROGRAM, {}).code, 0);
  EXPECT_EQ(folder.Run(CFGUPG_PROGRAM, {}).code, 0);
  const auto after = folder.Contents();
  EXPECT_EQ(after.at("TOLM.GBL").size(), 92u);
  EXPECT_EQ(after.at("TOLM.DAT").size(), 2 * 88u);
  EXPECT_EQ(after.at("TOLMGBL.OLD"), std::string(88, 'g'));
  EXPECT_EQ(after.at("TOLMDAT.OLD"), std::string(2 * 59, 'u'));
  EXPECT_EQ(after.at("TLM-IBBS.CFG").size(), 516u);
}

}  // namespace
