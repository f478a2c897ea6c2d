/*
 * Forks two processes that each write 400 SMS send records through RecordWriter with a clock fixed
 * to one second. The parent then reads the folder back to show that every record got its own file
 * and its own text. The children report failures only through their exit status. The parent
 * collects both statuses before it counts entries, distinct texts and file names.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "records/record_folder.h"
#include "records/record_writer.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

// Two processes (the desktop client and mervane-cli) write many records within the same second
// into one folder: every record gets a file of its own, none is lost or shared.
TEST(RacingWritersTest, TwoProcessesInOneSecondNeverShareAFile) {
    test::ProgramFolder folder;
    std::filesystem::create_directories(folder.File("SendSMSFile"));
    constexpr int kPerWriter = 400;
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A fixed stamp forces all 800 writes into one second, so every name must differ only
            // by the counter after the stamp.
            const RecordWriter records(folder.Path(), [] { return std::string("20250505050505"); });
            int failed = 0;
            for (int i = 0; i < kPerWriter; ++i) {
                SendRecord r;
                r.count = 1;
                r.numbers = "13800138000";
                r.text = "writer " + std::to_string(writer) + " record " + std::to_string(i);
                failed += records.WriteSendRecord(r).ok ? 0 : 1;
            }
            // _exit leaves the child without running destructors of the objects it copied from the
            // parent, such as folder.
            _exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Newest(0) returns every record here, since 800 are expected.
    const std::vector<RecordEntry> entries = RecordFolder(folder.Path(), RecordKind::Sms).Newest(0);
    std::set<std::string> texts;
    for (const RecordEntry& e : entries) texts.insert(e.record.text);
    EXPECT_EQ(entries.size(), 2u * kPerWriter);
    // Distinct texts show that no record was overwritten by the other process. The file count
    // shows that nothing extra was left in the folder.
    EXPECT_EQ(texts.size(), 2u * kPerWriter);
    EXPECT_EQ(RecordFolder(folder.Path(), RecordKind::Sms).FileNames().size(), 2u * kPerWriter);
}

}  // namespace
}  // namespace mervane
