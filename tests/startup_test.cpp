// Start-up and exit without the window system: folders, log, the files named at start, the
// settings round trip and the single-instance question.
#include "base/host_services.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/recording_host.h"
#include "base/settings.h"
#include "base/settings_store.h"
#include "base/text_catalogue.h"
#include "app/language_file.h"
#include "app/startup.h"
#include "display/palette.h"
#include "no_wait.h"
#include "process_state.h"
#include "values/value_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// Each test gets its own XDG folders and default settings; the environment is restored after.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() /
                ("tintrack-startup-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        for (const char* sub : {"config", "data", "runtime", "docs"})
            fs::create_directories(root_ / sub);
        for (const char* var : kVars) {
            const char* v = std::getenv(var);
            saved_.emplace_back(var, v ? v : "");
        }
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
        settings() = Settings{};
    }
    void TearDown() override
    {
        log_close();
        log_set_sink({});
        settings() = Settings{};
        for (const auto& [var, value] : saved_)
            setenv(var.c_str(), value.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path data() const { return root_ / "data" / "Tintrack"; }
    fs::path log_path() const { return data() / "Tintrack.log"; }

    static constexpr const char* kVars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                                            "XDG_DOCUMENTS_DIR", "LC_ALL", "LC_MESSAGES", "LANG",
                                            "TINTRACK_LANGUAGE"};
    fs::path root_;
    std::vector<std::pair<std::string, std::string>> saved_;
    RecordingHost host_;
    StartupOptions no_crash_handler_{false};
    ScopedValueCatalogue value_set_;  // start-up loads the default value set
};

TEST_F(Startup, FirstStartCreatesDataFolderAndLogsFilesAndSettings)
{
    StartupState st;
    ASSERT_EQ(startup_begin(st, host_, no_crash_handler_), std::nullopt);
    EXPECT_TRUE(st.instance.held());
    EXPECT_TRUE(host_.calls().empty());  // the first copy asks nothing
    EXPECT_TRUE(fs::is_directory(data()));
    ASSERT_TRUE(log_is_open());

    const std::string log = read_text(log_path());
    // Without files in the data folder both are taken from the program folder.
    const std::string prog = program_folder();
    EXPECT_EQ(log.rfind("Using '" + prog + "/default.lng'\nUsing '" + prog + "/default.val'\n", 0), 0u)
        << log;
    // The shipped language file built the panel list.
    EXPECT_GT(panel_entries().size(), 50u);
    // The settings dump follows, in table order, with the loaded defaults.
    EXPECT_NE(log.find("\nWavelength          : 532\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nDevice auto         : 0\n"), std::string::npos) << log;
    // Empty read and write paths have become the documents folder before the dump.
    const std::string docs = (root_ / "docs").string();
    EXPECT_EQ(std::string(settings().read_path), docs);
    EXPECT_EQ(std::string(settings().write_path), docs);
    EXPECT_NE(log.find("\nRead path           : '" + docs + "'\n"), std::string::npos) << log;
    startup_end(st);
    EXPECT_FALSE(st.instance.held());
    EXPECT_FALSE(log_is_open());
}

TEST_F(Startup, LogIsRewrittenKeepingTheLastRunsAndDataFolderFilesWin)
{
    fs::create_directories(data());
    write_text(log_path(), "line of an earlier run\n");
    write_text(data() / "default.lng", "x");
    write_text(data() / "default.val", "x");

    StartupState st;
    ASSERT_EQ(startup_begin(st, host_, no_crash_handler_), std::nullopt);
    log_printf("main: this run\n");
    const std::string log = read_text(log_path());
    EXPECT_EQ(log.find("earlier run"), std::string::npos) << log;
    // The last run's log, which may end in its crash report, is kept beside the new one.
    EXPECT_EQ(read_text(data() / "Tintrack.log.1"), "line of an earlier run\n");
    EXPECT_EQ(log.rfind("Using '" + (data() / "default.lng").string() + "'\nUsing '" +
                            (data() / "default.val").string() + "'\n",
                        0),
              0u)
        << log;
    EXPECT_EQ(st.language_file, (data() / "default.lng").string());
    EXPECT_TRUE(panel_entries().empty());  // "x" names no control
    // The user's value set was loaded: "x" names the chromaticity x alone, every other row is hidden.
    EXPECT_EQ(st.value_set_file, (data() / "default.val").string());
    for (int i = 0; i < kValueRowCount; ++i)
        EXPECT_EQ(value_catalogue()[i].visible, std::string(value_catalogue()[i].key) == "x") << value_catalogue()[i].key;
    startup_end(st);
}

TEST_F(Startup, UncreatableDataFolderStillStartsLoggingToMemoryOnly)
{
    // A regular file where the data home should be: no folder can be created beneath it.
    write_text(root_ / "blocked", "");
    setenv("XDG_DATA_HOME", (root_ / "blocked").c_str(), 1);
    std::string memory;
    log_set_sink([&](std::string_view text) { memory += text; });

    StartupState st;
    ASSERT_EQ(startup_begin(st, host_, no_crash_handler_), std::nullopt);
    EXPECT_FALSE(log_is_open());
    EXPECT_TRUE(host_.calls().empty());  // not reported to the operator
    EXPECT_NE(memory.find("Using '"), std::string::npos);
    EXPECT_NE(memory.find("Wavelength          : 532\n"), std::string::npos);
    startup_end(st);
}

TEST_F(Startup, SettingsAndPlacementSavedAtExitAreReadAtNextStart)
{
    {
        StartupState st;
        ASSERT_EQ(startup_begin(st, host_, no_crash_handler_), std::nullopt);
        settings().beep = 0;
        settings().tolerance_ecmc = 2.5;
        std::snprintf(settings().read_path, kSettingTextCapacity, "%s", "/srv/colour");
        spectrum_palette().entries[2] = {0x204060, 3};
        WindowPlacement p;
        p.show_command = 3;
        p.left = 40, p.top = 30, p.right = 840, p.bottom = 630;
        startup_save_settings(p);
        startup_end(st);
    }
    settings() = Settings{};
    spectrum_palette() = default_palette();
    StartupState st;
    ASSERT_EQ(startup_begin(st, host_, no_crash_handler_), std::nullopt);
    // The spectrum graph's palette comes back from its file in the data folder.
    EXPECT_TRUE(fs::exists(root_ / "data/Tintrack/Spectrum.color"));
    EXPECT_EQ(spectrum_palette().entries[2], (PaletteEntry{0x204060, 3}));
    spectrum_palette() = default_palette();
    EXPECT_EQ(settings().beep, 0);
    EXPECT_DOUBLE_EQ(settings().tolerance_ecmc, 2.5);
    EXPECT_STREQ(settings().read_path, "/srv/colour");
    EXPECT_STREQ(settings().write_path, (root_ / "docs").c_str());
    EXPECT_NE(read_text(log_path()).find("\nBeep                : 0\n"), std::string::npos);
    WindowPlacement back;
    ASSERT_TRUE(placement_load(back, 1920, 1080, 32, 32));
    EXPECT_EQ(back.show_command, 3);
    EXPECT_EQ(back.left, 40);
    EXPECT_EQ(back.bottom, 630);
    startup_end(st);
}

TEST_F(Startup, NamedPipeInPlaceOfTheStoreDoesNotHoldUpTheStart)
{
    fs::create_directories(root_ / "config" / "Tintrack");
    const std::string store = settings_store_path();
    ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
    StartupState st;
    std::optional<int> code = 1;
    EXPECT_TRUE(runs_without_waiting_on(store, [&] { code = startup_begin(st, host_, no_crash_handler_); }));
    EXPECT_EQ(code, std::nullopt);
    EXPECT_EQ(settings().beep, 1);
    const std::string log = read_text(log_path());
    EXPECT_NE(log.find("\nmain: settings not read from '" + store + "': not a regular file\n"),
              std::string::npos)
        << log;
    startup_end(st);
}

TEST_F(Startup, DamagedStoreIsReportedAtStartAndKeptAtExit)
{
    fs::create_directories(root_ / "config" / "Tintrack");
    const std::string store = settings_store_path(), bad = store + ".bad";
    const std::string damaged = "\"Beep\"=\"0\"\n\"Custom\"=\"kept\"\n<<garbage>>\n";
    write_text(store, damaged);
    WindowPlacement p;
    p.left = 40, p.top = 30, p.right = 840, p.bottom = 630;
    {
        StartupState st;
        ASSERT_EQ(startup_begin(st, host_, no_crash_handler_), std::nullopt);
        EXPECT_EQ(settings().beep, 0);  // the lines that parse are read
        startup_save_settings(p);
        const std::string log = read_text(log_path());
        EXPECT_NE(log.find("\nmain: settings read in part from '" + store + "': line 3 does not parse\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("\nmain: '" + store + "' did not load cleanly (line 3 does not parse); kept as '" +
                           bad + "'\n"),
                  std::string::npos)
            << log;
        startup_end(st);
    }
    EXPECT_EQ(read_text(bad), damaged);
    EXPECT_NE(read_text(store).find("\"Custom\"=\"kept\""), std::string::npos);

    // The next start finds a clean store and has nothing to say about it.
    StartupState st;
    ASSERT_EQ(startup_begin(st, host_, no_crash_handler_), std::nullopt);
    EXPECT_EQ(read_text(log_path()).find("settings read in part"), std::string::npos);
    startup_end(st);
}

TEST_F(Startup, ReadOnlyStoreIsNotSavedAtExitAndTheLogSaysWhy)
{
    fs::create_directories(root_ / "config" / "Tintrack");
    const std::string store = settings_store_path();
    write_text(store, "\"Beep\"=\"0\"\n");
    fs::permissions(store, fs::perms::owner_read);
    StartupState st;
    ASSERT_EQ(startup_begin(st, host_, no_crash_handler_), std::nullopt);
    settings().beep = 1;
    WindowPlacement p;
    p.left = 40, p.top = 30, p.right = 840, p.bottom = 630;
    startup_save_settings(p);
    const std::string log = read_text(log_path());
    for (const char* what : {"settings", "window placement"})
        EXPECT_NE(log.find(std::string("\nmain: ") + what + " not saved: '" + store + "' is read-only\n"),
                  std::string::npos)
            << log;
    EXPECT_EQ(read_text(store), "\"Beep\"=\"0\"\n");
    startup_end(st);
}

TEST_F(Startup, SecondCopyAsksAndEndsOnCancelWithoutTouchingTheLog)
{
    StartupState first;
    ASSERT_EQ(startup_begin(first, host_, no_crash_handler_), std::nullopt);
    log_printf("main: first copy\n");
    log_close();  // the second copy must not reopen (truncate) it
    const std::string before = read_text(log_path());

    for (MessageAnswer refusal : {MessageAnswer::Cancel, MessageAnswer::None}) {
        RecordingHost second_host;
        second_host.push_answer(refusal);
        StartupState second;
        EXPECT_EQ(startup_begin(second, second_host, no_crash_handler_), std::optional<int>(0));
        const auto boxes = second_host.calls(HostCall::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Прграмма уже запущена, запустить ещё одну копию?");
        EXPECT_EQ(boxes[0].caption, "Tintrack");
        EXPECT_EQ(boxes[0].buttons, MessageButtons::OkCancel);
        EXPECT_FALSE(second.instance.held());
        EXPECT_FALSE(log_is_open());
        EXPECT_EQ(read_text(log_path()), before);
    }
    startup_end(first);
}

TEST_F(Startup, SecondCopyGoesOnWithoutTheLockOnOk)
{
    StartupState first;
    ASSERT_EQ(startup_begin(first, host_, no_crash_handler_), std::nullopt);
    RecordingHost second_host;
    second_host.push_answer(MessageAnswer::Ok);
    StartupState second;
    EXPECT_EQ(startup_begin(second, second_host, no_crash_handler_), std::nullopt);
    EXPECT_EQ(second_host.calls(HostCall::Kind::MessageBox).size(), 1u);
    EXPECT_FALSE(second.instance.held());
    EXPECT_TRUE(log_is_open());
    startup_end(second);

    // Once the first copy has ended, the next start takes the lock again without asking.
    startup_end(first);
    RecordingHost third_host;
    StartupState third;
    EXPECT_EQ(startup_begin(third, third_host, no_crash_handler_), std::nullopt);
    EXPECT_TRUE(third.instance.held());
    EXPECT_TRUE(third_host.calls().empty());
    startup_end(third);
}

TEST(RecordingHost, TimersPostedTasksAndScriptedAnswers)
{
    RecordingHost h;
    h.push_answer(MessageAnswer::Yes);
    EXPECT_EQ(h.message_box("a", "c", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::Yes);
    // Without a scripted answer the refusing button answers.
    EXPECT_EQ(h.message_box("b", "c", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
    EXPECT_EQ(h.message_box("b", "c", MessageIcon::Error, MessageButtons::Ok), MessageAnswer::Ok);

    int fired = 0;
    h.timer_start(1253, 1000, [&] { ++fired; });
    h.timer_start(1253, 500, [&] { fired += 10; });  // restarting replaces the callback
    EXPECT_TRUE(h.fire_timer(1253));
    EXPECT_FALSE(h.fire_timer(1253));  // one-shot
    EXPECT_EQ(fired, 10);
    h.timer_start(7, 10, [&] { ++fired; });
    h.timer_kill(7);
    EXPECT_FALSE(h.fire_timer(7));

    int ran = 0;
    std::thread worker([&] { h.post([&] { h.post([&] { ++ran; }); ++ran; }); });
    worker.join();
    EXPECT_EQ(h.run_posted(), 2);  // includes the task posted by a task
    EXPECT_EQ(ran, 2);

    h.status_text(1, "Calibrating");
    EXPECT_EQ(h.status(1), "Calibrating");
    EXPECT_EQ(h.status(0), "");
}

TEST(HostServices, SetHostReplacesAndRestoresTheCurrentHost)
{
    HostServices* builtin = &host();
    auto mine = std::make_unique<RecordingHost>();
    RecordingHost* raw = mine.get();
    EXPECT_EQ(set_host(std::move(mine)), nullptr);
    EXPECT_EQ(&host(), raw);
    host().beep(1000, 250);
    EXPECT_EQ(raw->calls(HostCall::Kind::Beep).size(), 1u);
    EXPECT_EQ(set_host(nullptr).get(), raw);
    EXPECT_EQ(&host(), builtin);
}

} // namespace

// The interface language: a first start takes it from the locale, a stored one wins, and a store
// of an earlier version without it keeps the Russian interface.
TEST_F(Startup, InterfaceLanguageFromStoreElseFromLocaleAtFirstStart)
{
    struct Case {
        const char* store;  // nullptr: no store (first start)
        const char* lang;
        Language expected;
    };
    const Case cases[] = {
        {nullptr, "en_US.UTF-8", Language::English},
        {nullptr, "ru_RU.UTF-8", Language::Russian},
        {"\"Language\"=\"en\"\n", "ru_RU.UTF-8", Language::English},
        {"\"Language\"=\"ru\"\n", "en_US.UTF-8", Language::Russian},
        {"\"Beep\"=\"0\"\n", "en_US.UTF-8", Language::Russian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store ? c.store : "no store") + " LANG=" + c.lang);
        settings() = Settings{};
        fs::remove_all(root_ / "config" / "Tintrack");
        if (c.store) {
            fs::create_directories(root_ / "config" / "Tintrack");
            write_text(settings_store_path(), c.store);
        }
        setenv("LC_ALL", "", 1);
        setenv("LC_MESSAGES", "", 1);
        setenv("LANG", c.lang, 1);
        StartupState st;
        ASSERT_EQ(startup_begin(st, host_, no_crash_handler_), std::nullopt);
        const bool english = c.expected == Language::English;
        EXPECT_EQ(text_language(), c.expected);
        EXPECT_STREQ(settings().language, english ? "en" : "ru");  // saved at exit as chosen
        EXPECT_EQ(fs::path(st.language_file).filename(), english ? "english.lng" : "default.lng");
        EXPECT_EQ(text("TreeSamples"), english ? "Samples" : "Образцы");
        // Stated to the drivers, which speak it too.
        const char* stated = std::getenv("TINTRACK_LANGUAGE");
        EXPECT_STREQ(stated ? stated : "", english ? "en" : "ru");
        startup_end(st);
    }
    text_language_set(Language::Russian);
    text_catalogue_clear();
}
