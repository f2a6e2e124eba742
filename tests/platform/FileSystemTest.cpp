/*
 * Runs the file helpers against real files in temporary folders, then checks how the storage
 * folder is chosen and that the assets can be found. Most steps look at the disk after a call as
 * well as at its return value. Two tests depend on process state: one forks a child to get the id
 * of a process that has ended, the other sets an environment variable and unsets it at the end.
 * Asynchronous calls report back only while the caller's RunLoop runs, so their test queues them
 * all first and runs the loop afterwards.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TemporaryFolder.h"
#include "platform/ApplicationDirectory.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"

namespace ossel {
namespace {

// Keeps the order listFolder gives, so comparing with a fixed vector checks the sorting too.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : FileSystem::listFolder(folder)) names.push_back(entry.filename());
  return names;
}

TEST(FileSystemTest, AtomicWriteReplacesTheContentAndLeavesNoTemporaryFile) {
  const TemporaryFolder folder;
  const auto file = folder / "settings.json";
  // The first text is the longer one, so writing over the old bytes without cutting the file would
  // leave a tail. Size 6 means "second" and nothing more.
  ASSERT_TRUE(FileSystem::writeTextAtomically(file, "first, and longer than the second"));
  ASSERT_TRUE(FileSystem::writeTextAtomically(file, "second"));
  EXPECT_EQ(FileSystem::readText(file), "second");
  EXPECT_EQ(FileSystem::size(file), 6u);
  // Comparing the whole listing catches a leftover temporary whatever its name.
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"settings.json"});
  // A folder that does not exist: nothing written, nothing left behind.
  EXPECT_FALSE(FileSystem::writeTextAtomically(folder / "missing/x.json", "x"));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"settings.json"});
}

// The id of a process that has ended.
pid_t endedProcess() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and the buffered output the child has inherited from the test
  // process.
  if (child == 0) ::_exit(0);
  // An ended child stays a zombie until it is waited for, and its id would still count as in use.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(FileSystemTest, TemporaryFilesOfEndedWritersAreRemovedAndOthersStay) {
  const TemporaryFolder folder;
  const std::string ended = std::to_string(endedProcess());
  const std::string running = std::to_string(::getpid());
  const std::vector<std::string> stale{".osselV1.0.0." + ended + ".3.tmp", ".Ossel_Current.xml." + ended + ".12.tmp"};
  // Each name misses the stale pattern of leading dot, target name, id of an ended process, number
  // and .tmp in some way: a live process id, 0 in the place of the id, no leading dot, a letter
  // for the number, or no such parts at all.
  const std::vector<std::string> kept{".osselV1.0.0." + running + ".4.tmp",  // this process writes it now
                                      ".osselV1.0.0.1.tmp", "osselV1.0.0." + ended + ".3.tmp",
                                      ".x." + ended + ".a.tmp", "notes.tmp", "osselV1.0.0"};
  for (const auto& names : {stale, kept}) {
    for (const auto& name : names) ASSERT_TRUE(FileSystem::writeTextAtomically(folder / name, "x"));
  }
  // The return value counts the files removed, here 2; a folder that does not exist counts as 0.
  EXPECT_EQ(FileSystem::removeStaleTemporaries(folder.path()), stale.size());
  for (const auto& name : stale) EXPECT_FALSE(FileSystem::exists(folder / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(FileSystem::exists(folder / name)) << name;
  EXPECT_EQ(FileSystem::removeStaleTemporaries(folder / "missing"), 0U);
}

TEST(FileSystemTest, FolderOperations) {
  const TemporaryFolder folder;
  ASSERT_TRUE(FileSystem::createFolders(folder / "a/b"));
  EXPECT_TRUE(FileSystem::createFolders(folder / "a/b"));  // already there
  ASSERT_TRUE(FileSystem::writeFileAtomically(folder / "a/z.bin", Bytes{1, 2, 3}));
  ASSERT_TRUE(FileSystem::writeFileAtomically(folder / "a/c.bin", Bytes{}));
  // Sorted by name with folders among the files: z.bin was written before c.bin but comes after
  // it.
  EXPECT_EQ(namesIn(folder / "a"), (std::vector<std::string>{"b", "c.bin", "z.bin"}));
  EXPECT_EQ(FileSystem::readFile(folder / "a/z.bin"), (Bytes{1, 2, 3}));
  // An empty file reads as empty bytes, while something that cannot be read gives no value.
  EXPECT_EQ(FileSystem::readFile(folder / "a/c.bin"), Bytes{});
  EXPECT_EQ(FileSystem::readFile(folder / "a/b"), std::nullopt);  // a folder is not a file
  EXPECT_TRUE(FileSystem::remove(folder / "a/z.bin"));
  EXPECT_FALSE(FileSystem::exists(folder / "a/z.bin"));
  EXPECT_FALSE(FileSystem::remove(folder / "a/z.bin"));
  EXPECT_EQ(FileSystem::size(folder / "a/z.bin"), std::nullopt);
  EXPECT_TRUE(FileSystem::listFolder(folder / "nowhere").empty());
}

TEST(FileSystemTest, UrlsAndPathsConvertBothWays) {
  struct Case {
    std::string path;
    std::string url;
  };
  // A raw # would start a fragment and a raw % an escape, so both are escaped, while slashes stay.
  // Escaping goes byte by byte: the two UTF-8 bytes c3 a9 become %C3%A9.
  const std::vector<Case> cases = {
      {"/a/b/c.png", "file:///a/b/c.png"},
      {"/my pictures/day 1.jpg", "file:///my%20pictures/day%201.jpg"},
      {"/odd/#1 100%.png", "file:///odd/%231%20100%25.png"},
      {"/caf\xc3\xa9/x.png", "file:///caf%C3%A9/x.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileSystem::pathToUrl(c.path), c.url);
    EXPECT_EQ(FileSystem::urlToPath(c.url), FileSystem::Path(c.path)) << c.url;
  }
  // Reading is more lenient than writing: an unescaped space is accepted and a plain absolute path
  // passes through, but another scheme or an empty text gives no path.
  EXPECT_EQ(FileSystem::urlToPath("file:///my pictures/a.png"),
            FileSystem::Path("/my pictures/a.png"));
  EXPECT_EQ(FileSystem::urlToPath("/plain/path.png"), FileSystem::Path("/plain/path.png"));
  EXPECT_EQ(FileSystem::urlToPath("https://example.org/a.png"), std::nullopt);
  EXPECT_EQ(FileSystem::urlToPath(""), std::nullopt);
}

TEST(FileSystemTest, AsynchronousCallsCompleteLaterOnTheCallersLoopInOrder) {
  const TemporaryFolder folder;
  const auto file = folder / "thumb.png";
  std::vector<std::string> events;
  std::optional<Bytes> read;
  FileSystem::writeFileAsync(file, Bytes{9, 9}, [&](bool ok) { events.push_back(ok ? "w1" : "w1 failed"); });
  // Both writes go to one file, so the read must find 7 and not 9, 9. That proves the work itself
  // runs in order, not just the callbacks.
  FileSystem::writeFileAsync(file, Bytes{7}, [&](bool ok) { events.push_back(ok ? "w2" : "w2 failed"); });
  FileSystem::readFileAsync(file, [&](std::optional<Bytes> bytes) {
    read = std::move(bytes);
    events.push_back("read");
  });
  FileSystem::removeAsync(file, [&](bool ok) { events.push_back(ok ? "removed" : "not removed"); });
  FileSystem::removeAsync(file, [&](bool ok) { events.push_back(ok ? "removed" : "not removed"); });
  // No callback may run inside the call that queued it.
  EXPECT_TRUE(events.empty());
  // The callbacks refer to events and read on this stack, so the loop runs until all five have
  // reported.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return events.size() == 5; }));
  EXPECT_EQ(events, (std::vector<std::string>{"w1", "w2", "read", "removed", "not removed"}));
  EXPECT_EQ(read, Bytes{7});
}

TEST(StorageDirectoryTest, CommandLineWinsOverTheEnvironment) {
  const TemporaryFolder folder;
  const auto fromEnvironment = folder / "env";
  const auto fromCommandLine = folder / "cli";
  ::setenv(StorageDirectory::ENVIRONMENT_VARIABLE, fromEnvironment.c_str(), 1);

  const std::string cli = fromCommandLine.string();
  const char* withOption[] = {"ossel", "--storage", cli.c_str()};
  // The count includes the program name, as argc does in main.
  StorageDirectory::configure(3, withOption);
  EXPECT_EQ(StorageDirectory::root(), fromCommandLine);
  EXPECT_TRUE(std::filesystem::is_directory(fromCommandLine));

  const char* withoutOption[] = {"ossel"};
  // The variable is still set, so configuring again without the option falls back to it instead of
  // keeping the earlier choice.
  StorageDirectory::configure(1, withoutOption);
  EXPECT_EQ(StorageDirectory::root(), fromEnvironment);
  EXPECT_TRUE(std::filesystem::is_directory(fromEnvironment));

  // The option is also accepted as one argument with an equals sign, and it still wins over the
  // variable.
  const std::string joined = "--storage=" + cli;
  const char* withJoinedOption[] = {"ossel", joined.c_str()};
  StorageDirectory::configure(2, withJoinedOption);
  EXPECT_EQ(StorageDirectory::root(), fromCommandLine);
  ::unsetenv(StorageDirectory::ENVIRONMENT_VARIABLE);
}

TEST(ApplicationDirectoryTest, FindsTheFolderHoldingTheAssets) {
  EXPECT_TRUE(std::filesystem::is_directory(ApplicationDirectory::assets()))
      << ApplicationDirectory::assets();
}

}  // namespace
}  // namespace ossel
