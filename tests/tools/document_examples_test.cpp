// The examples of the README and of the man pages, run as a user would copy them into a shell:
// in a home of their own that holds the demo installation, with the built programs found where
// the README names them and on the PATH. A line of "# " text after a command is its output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/whole_file.h"
#include "test_support/pg_test_server.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

namespace fs = std::filesystem;

struct Step {
    std::string command;
    bool shows_output = false;
    std::string output;  // what it writes, when the document shows it
    std::string file;    // "cat FILE": the document shows the file, which is written from it
};

// One shell block of a document, or the EXAMPLES of a man page.
struct Example {
    std::string where;
    std::vector<Step> steps;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<Step> StepsOf(const std::vector<std::string>& lines) {
    std::vector<Step> steps;
    for (const std::string& line : lines) {
        if (line.rfind("# ", 0) == 0 && !steps.empty()) {
            steps.back().shows_output = true;
            steps.back().output += line.substr(2) + "\n";
        } else if (line.rfind("cat ", 0) == 0) {
            steps.push_back({"", false, "", line.substr(4)});
        } else if (!line.empty()) {
            steps.push_back({line, false, "", ""});
        }
    }
    return steps;
}

std::vector<Example> ReadmeExamples() {
    std::vector<Example> examples;
    std::vector<std::string> block;
    bool inside = false;
    int number = 0;
    for (const std::string& line : Lines(ReadWholeFile(OVRIN_SOURCE_DIR "/README.md").value())) {
        if (!inside && line == "```sh") {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            ++number;
            // The build and install commands are how the programs come to be, not examples.
            bool builds = block.front().rfind("make ", 0) == 0;
            if (!builds)
                examples.push_back({"README block " + std::to_string(number), StepsOf(block)});
        } else if (inside) {
            block.push_back(line);
        }
    }
    return examples;
}

Example ManPageExamples(const std::string& program) {
    std::string page = ReadWholeFile(OVRIN_SOURCE_DIR "/docs/man/" + program + ".1").value();
    std::size_t section = page.find("\n.SH EXAMPLES\n");
    EXPECT_NE(section, std::string::npos) << program;
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line : Lines(page.substr(section + 1))) {
        if (line == ".nf") inside = true;
        if (line == ".fi") break;
        if (!inside || line.empty() || line[0] == '.') continue;
        line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
        line = std::regex_replace(line, std::regex(R"(\\e)"), "\\");
        lines.push_back(line);
    }
    return {program + ".1", StepsOf(lines)};
}

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

class DocumentExamplesTest : public ::testing::Test {
  protected:
    DocumentExamplesTest() {
        fs::create_directories(bin_);
        fs::create_directories(work_ / "build/release/tools");
        fs::create_directories(work_ / "build/release/src/app");
        std::vector<std::pair<std::string, std::string>> programs = {
            {TORVADIN_COMPANY, "tools/torvadin-company"}, {TORVADIN_BATCH, "tools/torvadin-batch"}};
#ifdef TORVADIN_WINDOW
        programs.push_back({TORVADIN_WINDOW, "src/app/torvadin"});
#endif
        for (const auto& [built, placed] : programs) {
            fs::create_symlink(built, work_ / "build/release" / placed);
            fs::create_symlink(built, bin_ / fs::path(placed).filename());
        }
    }

    // Runs the shell text in the example's folder, with the example's home and no setting of the
    // test run that would move the program's folders.
    Ran Shell(const std::string& text) {
        pid_t child = fork();
        if (child == 0) {
            for (const char* name : {"OVRIN_HOME", "OVRIN_SAGE_INSTALL", "XDG_CONFIG_HOME",
                                     "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
                unsetenv(name);
            }
            setenv("HOME", home_.c_str(), 1);
            setenv("PATH", (bin_.string() + ":/usr/bin:/bin").c_str(), 1);
            if (chdir(work_.c_str()) != 0) _exit(126);
            int out = open((scratch_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open((scratch_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int in = open("/dev/null", O_RDONLY);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            execl("/bin/bash", "bash", "-c", text.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        Ran ran;
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ran.out = ReadWholeFile(scratch_ / "out").value();
        ran.err = ReadWholeFile(scratch_ / "err").value();
        return ran;
    }

    // Runs the examples in order in a fresh home that holds the demo installation.
    void RunExamples(const std::vector<Example>& examples) {
        fs::remove_all(home_);
        fs::create_directories(home_);
        ASSERT_EQ(Shell("torvadin-company install-demo").status, 0);
        std::size_t commands = 0;
        for (const Example& example : examples) {
            std::string settings;  // the example's shell variables, for the lines after them
            for (Step step : example.steps) {
                if (!step.file.empty()) {
                    ASSERT_TRUE(WriteWholeFile(work_ / step.file, step.output).ok());
                    continue;
                }
                // A server the documents name stands for a fresh database of the test server.
                const std::string kServer = "--server \"";
                for (std::size_t at = step.command.find(kServer); at != std::string::npos;
                     at = step.command.find(kServer, at)) {
                    at += kServer.size();
                    std::size_t end = step.command.find('"', at);
                    ASSERT_NE(end, std::string::npos) << step.command;
                    Result<std::string> database = testing::FreshTestDatabase();
                    OVRIN_SKIP_WITHOUT_SERVER(database);
                    step.command.replace(at, end - at, database.value());
                    at += database->size() + 1;
                }
                if (std::regex_match(step.command, std::regex(R"([A-Z_]+=\S+)"))) {
                    settings += step.command + "\n";
                    continue;
                }
                Ran ran = Shell(settings + step.command);
                ++commands;
                EXPECT_EQ(ran.status, 0) << example.where << ": " << step.command << "\n"
                                         << ran.err;
                if (step.shows_output) {
                    EXPECT_EQ(ran.out, step.output) << example.where << ": " << step.command;
                }
            }
        }
        EXPECT_GT(commands, 0u);
    }

    testing::TempHome temp_;
    fs::path home_ = temp_ / "home";
    fs::path work_ = temp_ / "work";
    fs::path bin_ = temp_ / "bin";
    fs::path scratch_ = temp_.path();
};

TEST_F(DocumentExamplesTest, ReadmeExamplesRunAsWritten) {
    std::vector<Example> examples = ReadmeExamples();
    ASSERT_GE(examples.size(), 4u);
    RunExamples(examples);
}

TEST_F(DocumentExamplesTest, ManPageExamplesRunAsWritten) {
    std::vector<std::string> pages = {"torvadin-company", "torvadin-batch"};
#ifdef TORVADIN_WINDOW
    pages.push_back("torvadin");
#endif
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        RunExamples({ManPageExamples(page)});
    }
}

}  // namespace
}  // namespace ovrin
