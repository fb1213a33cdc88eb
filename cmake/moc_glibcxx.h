// moc before Qt 6.5.3 cannot expand this libstdc++ macro, and stops at the
// first standard header that uses it in a namespace declaration (<concepts>,
// reached through <compare>). It only affects visibility, which moc does not
// care about.
#ifndef _GLIBCXX_VISIBILITY
#define _GLIBCXX_VISIBILITY(V)
#endif
