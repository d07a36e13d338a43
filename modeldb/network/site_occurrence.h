#pragma once
// One free binding site of an active species. The network generator keeps,
// in every binding-site record of the model (ModelBst::freeSites), the free
// sites of that kind among its species; the binding pass pairs them.
// Plain data: the lists are grown with realloc and released with free.

struct MoleculeComplex;

struct SiteOccurrence {
  MoleculeComplex* complex;
  int molecule;
  int component;
  int site;
};
