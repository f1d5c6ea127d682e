#ifndef DOMAINSAMMLER_CLI_PROGRAM_H_
#define DOMAINSAMMLER_CLI_PROGRAM_H_

namespace cli {

// Runs domainsammler-cli with the UTF-8 arguments `argv`, as main() gets
// them; returns the exit code.
int RunProgram(int argc, char** argv);

}  // namespace cli

#endif  // DOMAINSAMMLER_CLI_PROGRAM_H_
