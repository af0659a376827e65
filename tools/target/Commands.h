#pragma once

namespace target_tool {

// Each runs one sub-command (argv[1] is its name) and returns the process exit code.
int RunBuild(int argc, char** argv);
int RunRate(int argc, char** argv);
int RunTrack(int argc, char** argv);
int RunRecord(int argc, char** argv);

}  // namespace target_tool
