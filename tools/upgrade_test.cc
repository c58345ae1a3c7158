// Tests come with the program.
