// The least a run can cost: a statically linked program that only exits.
// bench/run times it beside the others to show what the C library's start
// and the kernel's making and ending of a process take by themselves.
int main(void) { return 0; }
