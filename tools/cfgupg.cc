// Written with its program.
