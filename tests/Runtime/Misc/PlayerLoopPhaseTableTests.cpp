// ARCHITECTURE.md's table of the frame's phases against the phase table in
// code: the same phases, in the same order, each with the code's words for
// what fills it. Which installer really fills each phase is held to the
// code's table by the wiring tests (tests/Classes/PlayerWiringTests.cpp).

#include "Runtime/Misc/PlayerLoopPhases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace Mirel;

struct DocumentedPhase
{
    int line;
    std::string name;
    std::string filledBy;
};

std::string TrimmedCell(const std::string& cell)
{
    const size_t first = cell.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return cell.substr(first, cell.find_last_not_of(' ') - first + 1);
}

// The cells of a table row "| a | b | c |", code spans' backticks dropped.
std::vector<std::string> TableCells(const std::string& row)
{
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); ++i)
    {
        if (row[i] == '|')
        {
            cells.push_back(TrimmedCell(cell));
            cell.clear();
        }
        else if (row[i] != '`')
            cell += row[i];
    }
    return cells;
}

// The rows of the table whose header is `header`, in the file's order.
std::vector<DocumentedPhase> ReadPhaseTable(const std::string& path, const std::string& header)
{
    std::ifstream file(path);
    std::vector<DocumentedPhase> rows;
    bool inTable = false;
    int number = 0;
    for (std::string line; std::getline(file, line);)
    {
        ++number;
        if (line == header)
        {
            EXPECT_FALSE(inTable) << path << ":" << number << ": a second phase table";
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        if (line.compare(0, 1, "|") != 0)
            break;
        if (line.compare(0, 4, "|---") == 0)
            continue;
        const std::vector<std::string> cells = TableCells(line);
        EXPECT_EQ(3u, cells.size()) << path << ":" << number << ": " << line;
        if (cells.size() >= 2)
            rows.push_back({number, cells[0], cells[1]});
    }
    return rows;
}

TEST(PlayerLoopPhaseTableTest, TheArchitecturePhaseTableMatchesTheCode)
{
    const std::string path = std::string(MIREL_TEST_SOURCE_DIR) + "/ARCHITECTURE.md";
    ASSERT_TRUE(std::ifstream(path).good()) << path;
    const std::vector<DocumentedPhase> documented = ReadPhaseTable(path, "| phase | filled by | what runs |");
    ASSERT_FALSE(documented.empty()) << "ARCHITECTURE.md has no phase table";

    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        const PlayerLoopPhaseRow& row = GetPlayerLoopPhaseRow(PlayerLoopPhase(phase));
        if (size_t(phase) >= documented.size())
        {
            ADD_FAILURE() << "phase " << phase << " \"" << row.name << "\" is missing from ARCHITECTURE.md";
            continue;
        }
        const DocumentedPhase& doc = documented[phase];
        EXPECT_EQ(row.name, doc.name) << "ARCHITECTURE.md:" << doc.line << ": phase " << phase;
        EXPECT_EQ(row.filledBy, doc.filledBy) << "ARCHITECTURE.md:" << doc.line << ": the phase " << row.name;
    }
    for (size_t extra = kPlayerLoopPhaseCount; extra < documented.size(); ++extra)
        ADD_FAILURE() << "ARCHITECTURE.md:" << documented[extra].line << ": the phase \"" << documented[extra].name
                      << "\" is not in the code's table";
}

} // namespace
