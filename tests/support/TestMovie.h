#pragma once

// The tests' movies, written by the project's make-test-movie program (its
// path is MIREL_MAKE_TEST_MOVIE, given by the build to the executables that
// use this): 64 x 48 pictures at 10 a second, red above blue for the first
// half and white after, with a 440 Hz tone, unless the options say
// otherwise ("--seconds 2", "--no-video", ...).
//
// The program runs once a process for each set of options; every later ask
// for the same options gets a copy of those bytes (starting the program
// and its codec libraries costs far more than the few kilobytes written).

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace MirelTest
{

// Writes the movie to path; false when the program failed or the file could
// not be written.
inline bool MakeTestMovie(const std::string& path, const std::string& options = "")
{
#ifdef MIREL_MAKE_TEST_MOVIE
    static std::map<std::string, std::string> made;
    const auto found = made.find(options);
    if (found != made.end())
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(found->second.data(), std::streamsize(found->second.size()));
        out.close();
        return bool(out);
    }
    const std::string command = std::string("'") + MIREL_MAKE_TEST_MOVIE + "' '" + path + "' " + options;
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return false;
    made.emplace(options, std::move(bytes));
    return true;
#else
    (void)path;
    (void)options;
    return false;
#endif
}

} // namespace MirelTest
