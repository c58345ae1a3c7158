// Tests come with the converter.
