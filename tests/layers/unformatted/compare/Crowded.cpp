// Returns one more than its argument, which must stay below INT_MAX.
int  Crowded( int a ){return a+1;}
