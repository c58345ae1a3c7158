// Written with the compiler.
