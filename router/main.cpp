// Corbeth, the console router.
int main() { return 0; }
