// kelvarin-arc a: creates an archive from files. It has options of its own (-s, -m0..-m5,
// -mm, -mm-, --alt-marker) besides -p and --standard-keys, so it parses its arguments itself.
#pragma once

// Runs `a` on argv[first..argc) (the arguments after the command); returns the exit status.
int AddCommand(int argc, char** argv, int first);
