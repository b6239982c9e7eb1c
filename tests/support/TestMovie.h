#pragma once

// The tests' movies, written by the project's make-test-movie program (its
// path is MIREL_MAKE_TEST_MOVIE, given by the build to the executables that
// use this): 64 x 48 pictures at 10 a second, red above blue for the first
// half and white after, with a 440 Hz tone, unless the options say
// otherwise ("--seconds 2", "--no-video", ...).

#include <cstdlib>
#include <string>

namespace MirelTest
{

// Writes the movie to path; false when the program failed.
inline bool MakeTestMovie(const std::string& path, const std::string& options = "")
{
#ifdef MIREL_MAKE_TEST_MOVIE
    const std::string command = std::string("'") + MIREL_MAKE_TEST_MOVIE + "' '" + path + "' " + options;
    return std::system(command.c_str()) == 0;
#else
    (void)path;
    (void)options;
    return false;
#endif
}

} // namespace MirelTest
