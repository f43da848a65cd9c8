// The program entry: initialises the runtime and runs the main routine.
int main() { return 0; }
