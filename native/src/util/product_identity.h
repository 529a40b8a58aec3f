#pragma once
// The program's identifier, the name of its data folder on every system,
// as a string literal so that texts can be put together with it at compile
// time. native/resources/product.env, which the Windows installer reads,
// names the same folder; a test holds the two together.
#define QB_APP_IDENTIFIER "com.quillbright.desktop"
