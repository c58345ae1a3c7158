// Written with the editor.
