// Written with its converter.
