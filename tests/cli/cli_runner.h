#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the real velmora-cli and captures what it prints, for the CLI tests.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    bool crashed = false;   // did not exit normally (signal, timeout, not started)
};

// wrapper, when given, is a program with its first arguments that runs the CLI (for example a
// shell that limits its memory first).
inline CliRun RunCli(const std::vector<std::string>& args, int timeoutMs = 60000, const std::vector<std::string>& wrapper = {})
{
    QStringList arguments;
    for (std::size_t i = 1; i < wrapper.size(); ++i)
        arguments << QString::fromStdString(wrapper[i]);
    if (!wrapper.empty())
        arguments << QStringLiteral(VELMORA_CLI_PATH);
    for (const std::string& a : args)
        arguments << QString::fromStdString(a);
    QProcess process;
    // Without a runtime dir Qt warns on standard error, which the tests read line by line.
    static QTemporaryDir runtimeDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    process.setProcessEnvironment(env);
    process.start(wrapper.empty() ? QStringLiteral(VELMORA_CLI_PATH) : QString::fromStdString(wrapper[0]), arguments);
    CliRun run;
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Lines of a captured output, without their line ends.
inline std::vector<std::string> CliLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline void WriteTestFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
