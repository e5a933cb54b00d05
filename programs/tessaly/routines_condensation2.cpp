// The routines of C00258 to C00390 (s00239 to s00371): the endowment and
// factor blocks, the trade blocks and the products with C00360 of the
// condensed model.  One routine a coefficient, its formula above it; r and
// s run over set 1, i over set 2, j and k over set 7, a, b and e over set
// 6 (over set 3 in the trade blocks), n over set 11; m* is the element of
// the big set a subset maps position m to, w the element of set 28 that
// subset 18's first position maps to.  See condensationkit.hpp for the
// evaluation order.
#include "programs/tessaly/condensationkit.hpp"

namespace tessaly {

using namespace cond;

// ---- C00258 to C00302 ------------------------------------------------------

// C00258(i,r) = -SUM(k in 7: -c00046(i,k,r) 0.01 c00157(r))
void s00239(int u, char d, ErrMsg& e)
{
    Frame f(239, d);
    auto c046 = f.v<3>(46); auto c157 = f.v<1>(157); auto x = f.v<2>(258);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) { x(i, r) = -Sneg(7, [&](I k) { return c046(i, k, r) * 0.01f * c157(r); }); });
    });
}
// C00259(j,r) = SUM(i in 2: -c00157(r) 0.01 c00046(i,j,r) (c00071(j) - 1))
void s00240(int u, char d, ErrMsg& e)
{
    Frame f(240, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(259);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = Sneg(2, [&](I i) { return c157(r) * 0.01f * c046(i, j, r) * (c071(j) - 1.0f); });
        });
    });
}
// C00260(r) = SUM(k in 7: SUM(i in 2: -c00157(r) 0.01 c00046(i,k,r) (c00071(k) - 1)))
void s00241(int u, char d, ErrMsg& e)
{
    Frame f(241, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<1>(260);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                return Sneg(2, [&](I i) { return c157(r) * 0.01f * c046(i, k, r) * (c071(k) - 1.0f); });
            });
        });
    });
}
// C00261(i,r) = SUM(k in 7: -(c00071(k) - 1) (c00157(r) 0.01 c00046(i,k,r)))
void s00242(int u, char d, ErrMsg& e)
{
    Frame f(242, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(261);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = Sneg(7, [&](I k) { return (c071(k) - 1.0f) * (c157(r) * 0.01f * c046(i, k, r)); });
        });
    });
}
// C00262(i,r) = SUM(k in 7: -(c00056(i) - c00071(k)) (c00157(r) 0.01 c00046(i,k,r)) (1 - c00072(i,k,r)))
//               - (c00056(i) - 1) (c00157(r) 0.01 c00040(i,r)) (1 - c00063(i,r))
void s00243(int u, char d, ErrMsg& e)
{
    Frame f(243, d);
    auto c040 = f.v<2>(40); auto c046 = f.v<3>(46); auto c056 = f.v<1>(56); auto c063 = f.v<2>(63);
    auto c071 = f.v<1>(71); auto c072 = f.v<3>(72); auto c157 = f.v<1>(157); auto x = f.v<2>(262);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = Sneg(7, [&](I k) {
                          return (c056(i) - c071(k)) * (c157(r) * 0.01f * c046(i, k, r)) * (1.0f - c072(i, k, r));
                      }) -
                      (c056(i) - 1.0f) * (c157(r) * 0.01f * c040(i, r)) * (1.0f - c063(i, r));
        });
    });
}
// C00263(i,r) = SUM(k in 7: (c00056(i) - (c00056(i) - c00071(k)) c00072(i,k,r)) (c00157(r) 0.01 c00046(i,k,r)))
//               + (c00056(i) (c00157(r) 0.01 c00043(i,r))
//                  + (c00056(i) - (c00056(i) - 1) c00063(i,r)) (c00157(r) 0.01 c00040(i,r)))
void s00244(int u, char d, ErrMsg& e)
{
    Frame f(244, d);
    auto c040 = f.v<2>(40); auto c043 = f.v<2>(43); auto c046 = f.v<3>(46); auto c056 = f.v<1>(56);
    auto c063 = f.v<2>(63); auto c071 = f.v<1>(71); auto c072 = f.v<3>(72); auto c157 = f.v<1>(157);
    auto x = f.v<2>(263);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = S(7, [&](I k) {
                          return (c056(i) - (c056(i) - c071(k)) * c072(i, k, r)) * (c157(r) * 0.01f * c046(i, k, r));
                      }) +
                      (c056(i) * (c157(r) * 0.01f * c043(i, r)) +
                       (c056(i) - (c056(i) - 1.0f) * c063(i, r)) * (c157(r) * 0.01f * c040(i, r)));
        });
    });
}
// C00264(j,r) = -SUM(b in 6: -c00075(b,j,r))
void s00245(int u, char d, ErrMsg& e)
{
    Frame f(245, d);
    auto c075 = f.v<3>(75); auto x = f.v<2>(264);
    f.run(u, e, [&](Divisions&) { L(1, 7, [&](I r, I j) { x(j, r) = -Sneg(6, [&](I b) { return c075(b, j, r); }); }); });
}
// C00265(j,r) = SUM(m in 6: c00077(map5(m),j,r))
void s00246(int u, char d, ErrMsg& e)
{
    Frame f(246, d);
    auto c077 = f.v<3>(77); auto x = f.v<2>(265); auto m5 = f.map(5);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = S(6, [&](I m) { return c077(m5(m), j, r); }); });
    });
}
// C00266(m,r) = SUM(k in 7: -c00157(r) 0.01 c00030(map5(m),k,r)), m in 6
void s00247(int u, char d, ErrMsg& e)
{
    Frame f(247, d);
    auto c030 = f.v<3>(30); auto c157 = f.v<1>(157); auto x = f.v<2>(266); auto m5 = f.map(5);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I m) { x(m, r) = Sneg(7, [&](I k) { return c157(r) * 0.01f * c030(m5(m), k, r); }); });
    });
}
// C00267(j,r) = SUM(m in 6: -c00157(r) 0.01 c00030(map5(m),j,r))
void s00248(int u, char d, ErrMsg& e)
{
    Frame f(248, d);
    auto c030 = f.v<3>(30); auto c157 = f.v<1>(157); auto x = f.v<2>(267); auto m5 = f.map(5);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = Sneg(6, [&](I m) { return c157(r) * 0.01f * c030(m5(m), j, r); }); });
    });
}
// C00268(r) = SUM(k in 7: SUM(m in 6: -c00157(r) 0.01 c00030(map5(m),k,r)))
void s00249(int u, char d, ErrMsg& e)
{
    Frame f(249, d);
    auto c030 = f.v<3>(30); auto c157 = f.v<1>(157); auto x = f.v<1>(268); auto m5 = f.map(5);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) { return Sneg(6, [&](I m) { return c157(r) * 0.01f * c030(m5(m), k, r); }); });
        });
    });
}
// C00269(m,r) = -(SUM(k in 7: c00030(map5(m),k,r)) (c00157(r) 0.01)), m in 6
void s00250(int u, char d, ErrMsg& e)
{
    Frame f(250, d);
    auto c030 = f.v<3>(30); auto c157 = f.v<1>(157); auto x = f.v<2>(269); auto m5 = f.map(5);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I m) { x(m, r) = -(S(7, [&](I k) { return c030(m5(m), k, r); }) * (c157(r) * 0.01f)); });
    });
}
// C00270(j,r) = -(SUM(m in 6: c00030(map5(m),j,r)) (c00157(r) 0.01))
void s00251(int u, char d, ErrMsg& e)
{
    Frame f(251, d);
    auto c030 = f.v<3>(30); auto c157 = f.v<1>(157); auto x = f.v<2>(270); auto m5 = f.map(5);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = -(S(6, [&](I m) { return c030(m5(m), j, r); }) * (c157(r) * 0.01f)); });
    });
}
// C00271(r) = -(SUM(k in 7: SUM(m in 6: c00030(map5(m),k,r))) (c00157(r) 0.01))
void s00252(int u, char d, ErrMsg& e)
{
    Frame f(252, d);
    auto c030 = f.v<3>(30); auto c157 = f.v<1>(157); auto x = f.v<1>(271); auto m5 = f.map(5);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -(S(7, [&](I k) { return S(6, [&](I m) { return c030(m5(m), k, r); }); }) * (c157(r) * 0.01f));
        });
    });
}
// C00272(m,r) = -SUM(k in 7: c00048(map11(m),k,r)), m in 11
void s00253(int u, char d, ErrMsg& e)
{
    Frame f(253, d);
    auto c048 = f.v<3>(48); auto x = f.v<2>(272); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, 11, [&](I r, I m) { x(m, r) = -S(7, [&](I k) { return c048(m11(m), k, r); }); });
    });
}
// C00273(j,r) = -(SUM(m in 11: c00071(j) c00048(map11(m),j,r)) + SUM(m in 10: c00071(j) c00048(map10(m),j,r)))
void s00254(int u, char d, ErrMsg& e)
{
    Frame f(254, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto x = f.v<2>(273); auto m10 = f.map(10); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = -(S(11, [&](I m) { return c071(j) * c048(m11(m), j, r); }) +
                        S(10, [&](I m) { return c071(j) * c048(m10(m), j, r); }));
        });
    });
}
// C00274(j,r) = -(SUM(m in 11: c00048(map11(m),j,r)) + SUM(m in 10: c00048(map10(m),j,r)))
void s00255(int u, char d, ErrMsg& e)
{
    Frame f(255, d);
    auto c048 = f.v<3>(48); auto x = f.v<2>(274); auto m10 = f.map(10); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = -(S(11, [&](I m) { return c048(m11(m), j, r); }) + S(10, [&](I m) { return c048(m10(m), j, r); }));
        });
    });
}
// C00275(a,j,r) = -(SUM(m in 11: (c00076(j) - c00071(j)) c00048(map11(m),j,r) c00075(a,j,r))
//                   + SUM(m in 10: (c00076(j) - c00071(j)) c00048(map10(m),j,r) c00075(a,j,r)))
void s00256(int u, char d, ErrMsg& e)
{
    Frame f(256, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto x = f.v<3>(275); auto m10 = f.map(10); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, 6, [&](I r, I j, I a) {
            x(a, j, r) = -(S(11, [&](I m) { return (c076(j) - c071(j)) * c048(m11(m), j, r) * c075(a, j, r); }) +
                           S(10, [&](I m) { return (c076(j) - c071(j)) * c048(m10(m), j, r) * c075(a, j, r); }));
        });
    });
}
// C00276(j,r) = -(SUM(m in 11: (c00071(j) - 1) c00048(map11(m),j,r)) + SUM(m in 10: (c00071(j) - 1) c00048(map10(m),j,r)))
void s00257(int u, char d, ErrMsg& e)
{
    Frame f(257, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto x = f.v<2>(276); auto m10 = f.map(10); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = -(S(11, [&](I m) { return (c071(j) - 1.0f) * c048(m11(m), j, r); }) +
                        S(10, [&](I m) { return (c071(j) - 1.0f) * c048(m10(m), j, r); }));
        });
    });
}
// C00277(r) = -(SUM(k in 7: SUM(m in 11: (c00071(k) - 1) c00048(map11(m),k,r)))
//               + SUM(k in 7: SUM(m in 10: (c00071(k) - 1) c00048(map10(m),k,r))))
void s00258(int u, char d, ErrMsg& e)
{
    Frame f(258, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto x = f.v<1>(277); auto m10 = f.map(10); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -(S(7, [&](I k) { return S(11, [&](I m) { return (c071(k) - 1.0f) * c048(m11(m), k, r); }); }) +
                     S(7, [&](I k) { return S(10, [&](I m) { return (c071(k) - 1.0f) * c048(m10(m), k, r); }); }));
        });
    });
}
// C00278(a,r) = -(SUM(k in 7: SUM(m in 11: -(c00076(k) - c00071(k)) c00048(map11(m),k,r) c00075(a,k,r)))
//                 + SUM(k in 7: SUM(m in 10: -(c00076(k) - c00071(k)) c00048(map10(m),k,r) c00075(a,k,r))))
void s00259(int u, char d, ErrMsg& e)
{
    Frame f(259, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto x = f.v<2>(278); auto m10 = f.map(10); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            x(a, r) = -(S(7, [&](I k) {
                            return Sneg(11, [&](I m) {
                                return (c076(k) - c071(k)) * c048(m11(m), k, r) * c075(a, k, r);
                            });
                        }) +
                        S(7, [&](I k) {
                            return Sneg(10, [&](I m) {
                                return (c076(k) - c071(k)) * c048(m10(m), k, r) * c075(a, k, r);
                            });
                        }));
        });
    });
}
// C00279(m,r) = -SUM(k in 7: (c00076(k) - 1) c00048(map11(m),k,r)), m in 11
void s00260(int u, char d, ErrMsg& e)
{
    Frame f(260, d);
    auto c048 = f.v<3>(48); auto c076 = f.v<1>(76); auto x = f.v<2>(279); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, 11, [&](I r, I m) { x(m, r) = -S(7, [&](I k) { return (c076(k) - 1.0f) * c048(m11(m), k, r); }); });
    });
}
// C00280(m,r) = -SUM(k in 7: (c00076(k) - 1) c00048(map10(m),k,r)), m in 10
void s00261(int u, char d, ErrMsg& e)
{
    Frame f(261, d);
    auto c048 = f.v<3>(48); auto c076 = f.v<1>(76); auto x = f.v<2>(280); auto m10 = f.map(10);
    f.run(u, e, [&](Divisions&) {
        L(1, 10, [&](I r, I m) { x(m, r) = -S(7, [&](I k) { return (c076(k) - 1.0f) * c048(m10(m), k, r); }); });
    });
}
// C00281(j,r) = -(SUM(m in 11: -((c00076(j) - c00071(j)) C00264(j,r) - (c00076(j) - 1)) c00048(map11(m),j,r))
//                 + SUM(m in 10: the same at map10(m)))
void s00262(int u, char d, ErrMsg& e)
{
    Frame f(262, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c264 = f.v<2>(264);
    auto x = f.v<2>(281); auto m10 = f.map(10); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = -(Sneg(11, [&](I m) {
                            return ((c076(j) - c071(j)) * c264(j, r) - (c076(j) - 1.0f)) * c048(m11(m), j, r);
                        }) +
                        Sneg(10, [&](I m) {
                            return ((c076(j) - c071(j)) * c264(j, r) - (c076(j) - 1.0f)) * c048(m10(m), j, r);
                        }));
        });
    });
}
// C00282(r) = -(SUM(k in 7: SUM(m in 11: -((c00076(k) - c00071(k)) C00264(k,r) - (c00076(k) - 1)) c00048(map11(m),k,r)))
//               + SUM(k in 7: SUM(m in 10: the same at map10(m))))
void s00263(int u, char d, ErrMsg& e)
{
    Frame f(263, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c264 = f.v<2>(264);
    auto x = f.v<1>(282); auto m10 = f.map(10); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -(S(7, [&](I k) {
                         return Sneg(11, [&](I m) {
                             return ((c076(k) - c071(k)) * c264(k, r) - (c076(k) - 1.0f)) * c048(m11(m), k, r);
                         });
                     }) +
                     S(7, [&](I k) {
                         return Sneg(10, [&](I m) {
                             return ((c076(k) - c071(k)) * c264(k, r) - (c076(k) - 1.0f)) * c048(m10(m), k, r);
                         });
                     }));
        });
    });
}
// C00283(a,j,r) = -(SUM(m in 11: -(c00076(j) - c00071(j)) c00048(map11(m),j,r) c00075(a,j,r))
//                   + SUM(m in 10: -(c00076(j) - c00071(j)) c00048(map10(m),j,r) c00075(a,j,r)))
void s00264(int u, char d, ErrMsg& e)
{
    Frame f(264, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto x = f.v<3>(283); auto m10 = f.map(10); auto m11 = f.map(11);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, 6, [&](I r, I j, I a) {
            x(a, j, r) = -(Sneg(11, [&](I m) { return (c076(j) - c071(j)) * c048(m11(m), j, r) * c075(a, j, r); }) +
                           Sneg(10, [&](I m) { return (c076(j) - c071(j)) * c048(m10(m), j, r) * c075(a, j, r); }));
        });
    });
}
// C00284(n,r) = -SUM(k in 7: (c00071(k) - 1) c00124(n,k,r))
void s00265(int u, char d, ErrMsg& e)
{
    Frame f(265, d);
    auto c071 = f.v<1>(71); auto c124 = f.v<3>(124); auto x = f.v<2>(284);
    f.run(u, e, [&](Divisions&) {
        L(1, 11, [&](I r, I n) { x(n, r) = -S(7, [&](I k) { return (c071(k) - 1.0f) * c124(n, k, r); }); });
    });
}
// C00285(n,a,r) = -SUM(k in 7: -(c00076(k) - c00071(k)) c00124(n,k,r) c00075(a,k,r))
void s00266(int u, char d, ErrMsg& e)
{
    Frame f(266, d);
    auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76); auto c124 = f.v<3>(124);
    auto x = f.v<3>(285);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, 11, [&](I r, I a, I n) {
            x(n, a, r) = -Sneg(7, [&](I k) { return (c076(k) - c071(k)) * c124(n, k, r) * c075(a, k, r); });
        });
    });
}
// C00286(n,r) = -SUM(k in 7: (c00076(k) - 1) c00124(n,k,r))
void s00267(int u, char d, ErrMsg& e)
{
    Frame f(267, d);
    auto c076 = f.v<1>(76); auto c124 = f.v<3>(124); auto x = f.v<2>(286);
    f.run(u, e, [&](Divisions&) {
        L(1, 11, [&](I r, I n) { x(n, r) = -S(7, [&](I k) { return (c076(k) - 1.0f) * c124(n, k, r); }); });
    });
}
// C00287(n,r) = -SUM(k in 7: -((c00076(k) - c00071(k)) C00264(k,r) - (c00076(k) - 1)) c00124(n,k,r))
void s00268(int u, char d, ErrMsg& e)
{
    Frame f(268, d);
    auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c124 = f.v<3>(124); auto c264 = f.v<2>(264);
    auto x = f.v<2>(287);
    f.run(u, e, [&](Divisions&) {
        L(1, 11, [&](I r, I n) {
            x(n, r) = -Sneg(7, [&](I k) {
                return ((c076(k) - c071(k)) * c264(k, r) - (c076(k) - 1.0f)) * c124(n, k, r);
            });
        });
    });
}
// C00288(j,r) = SUM(b in 6: -c00157(r) 0.01 c00048(b,j,r) c00071(j)) + C00243(j,r)
void s00269(int u, char d, ErrMsg& e)
{
    Frame f(269, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c243 = f.v<2>(243);
    auto x = f.v<2>(288);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, j, r) * c071(j); }) + c243(j, r);
        });
    });
}
// C00289(j,r) = SUM(b in 6: -c00157(r) 0.01 c00048(b,j,r)) + C00244(j,r)
void s00270(int u, char d, ErrMsg& e)
{
    Frame f(270, d);
    auto c048 = f.v<3>(48); auto c157 = f.v<1>(157); auto c244 = f.v<2>(244); auto x = f.v<2>(289);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, j, r); }) + c244(j, r); });
    });
}
// C00290(a,j,r) = SUM(b in 6: -c00157(r) 0.01 c00048(b,j,r) (c00076(j) - c00071(j)) c00075(a,j,r))
//                 + c00157(r) 0.01 c00048(a,j,r) c00076(j)
void s00271(int u, char d, ErrMsg& e)
{
    Frame f(271, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto c157 = f.v<1>(157); auto x = f.v<3>(290);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, 6, [&](I r, I j, I a) {
            x(a, j, r) = Sneg(6, [&](I b) {
                             return c157(r) * 0.01f * c048(b, j, r) * (c076(j) - c071(j)) * c075(a, j, r);
                         }) +
                         c157(r) * 0.01f * c048(a, j, r) * c076(j);
        });
    });
}
// C00291(j,r) = SUM(b in 6: -c00157(r) 0.01 c00048(b,j,r) (c00071(j) - 1)) + C00245(j,r)
void s00272(int u, char d, ErrMsg& e)
{
    Frame f(272, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c245 = f.v<2>(245);
    auto x = f.v<2>(291);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, j, r) * (c071(j) - 1.0f); }) + c245(j, r);
        });
    });
}
// C00292(r) = SUM(k in 7: SUM(b in 6: -c00157(r) 0.01 c00048(b,k,r) (c00071(k) - 1))) + C00246(r)
void s00273(int u, char d, ErrMsg& e)
{
    Frame f(273, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c246 = f.v<1>(246);
    auto x = f.v<1>(292);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                       return Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, k, r) * (c071(k) - 1.0f); });
                   }) +
                   c246(r);
        });
    });
}
// C00293(j,r) = SUM(b in 6: -c00157(r) 0.01 c00048(b,j,r) (c00071(j) - 1)) - c00157(r) 0.01 c00073(j,r)
void s00274(int u, char d, ErrMsg& e)
{
    Frame f(274, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c073 = f.v<2>(73); auto c157 = f.v<1>(157);
    auto x = f.v<2>(293);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, j, r) * (c071(j) - 1.0f); }) -
                      c157(r) * 0.01f * c073(j, r);
        });
    });
}
// C00294(r) = SUM(k in 7: SUM(b in 6: -c00157(r) 0.01 c00048(b,k,r) (c00071(k) - 1))) + C00210(r)
void s00275(int u, char d, ErrMsg& e)
{
    Frame f(275, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c210 = f.v<1>(210);
    auto x = f.v<1>(294);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                       return Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, k, r) * (c071(k) - 1.0f); });
                   }) +
                   c210(r);
        });
    });
}
// C00295(a,r) = (SUM(k in 7: -(c00076(k) - 1) (c00157(r) 0.01 c00048(a,k,r)))
//                + SUM(k in 7: SUM(b in 6: c00157(r) 0.01 c00048(b,k,r) (c00076(k) - c00071(k)) c00075(a,k,r))))
//               + C00266(a,r)
void s00276(int u, char d, ErrMsg& e)
{
    Frame f(276, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto c157 = f.v<1>(157); auto c266 = f.v<2>(266); auto x = f.v<2>(295);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            const float single = Sneg(7, [&](I k) { return (c076(k) - 1.0f) * (c157(r) * 0.01f * c048(a, k, r)); });
            const float twice = S(7, [&](I k) {
                return S(6, [&](I b) { return c157(r) * 0.01f * c048(b, k, r) * (c076(k) - c071(k)) * c075(a, k, r); });
            });
            x(a, r) = (single + twice) + c266(a, r);
        });
    });
}
// C00296(j,r) = SUM(b in 6: c00157(r) 0.01 c00048(b,j,r) ((c00076(j) - c00071(j)) C00264(j,r) - (c00076(j) - 1)))
//               + C00267(j,r)
void s00277(int u, char d, ErrMsg& e)
{
    Frame f(277, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157);
    auto c264 = f.v<2>(264); auto c267 = f.v<2>(267); auto x = f.v<2>(296);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = S(6, [&](I b) {
                          return c157(r) * 0.01f * c048(b, j, r) * ((c076(j) - c071(j)) * c264(j, r) - (c076(j) - 1.0f));
                      }) +
                      c267(j, r);
        });
    });
}
// C00297(r) = SUM(k in 7: SUM(b in 6: c00157(r) 0.01 c00048(b,k,r) ((c00076(k) - c00071(k)) C00264(k,r) - (c00076(k) - 1))))
//             + C00268(r)
void s00278(int u, char d, ErrMsg& e)
{
    Frame f(278, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157);
    auto c264 = f.v<2>(264); auto c268 = f.v<1>(268); auto x = f.v<1>(297);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                       return S(6, [&](I b) {
                           return c157(r) * 0.01f * c048(b, k, r) *
                                  ((c076(k) - c071(k)) * c264(k, r) - (c076(k) - 1.0f));
                       });
                   }) +
                   c268(r);
        });
    });
}
// C00298(a,j,r) = SUM(b in 6: c00157(r) 0.01 c00048(b,j,r) (c00076(j) - c00071(j)) c00075(a,j,r))
//                 - c00157(r) 0.01 c00048(a,j,r) (c00076(j) - 1) - c00157(r) 0.01 c00030(map5(a),j,r)
void s00279(int u, char d, ErrMsg& e)
{
    Frame f(279, d);
    auto c030 = f.v<3>(30); auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75);
    auto c076 = f.v<1>(76); auto c157 = f.v<1>(157); auto x = f.v<3>(298); auto m5 = f.map(5);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, 6, [&](I r, I j, I a) {
            x(a, j, r) = S(6, [&](I b) {
                             return c157(r) * 0.01f * c048(b, j, r) * (c076(j) - c071(j)) * c075(a, j, r);
                         }) -
                         c157(r) * 0.01f * c048(a, j, r) * (c076(j) - 1.0f) - c157(r) * 0.01f * c030(m5(a), j, r);
        });
    });
}
// C00299(j,r) = -SUM(b in 6: c00048(b,j,r) 0.01 c00157(r) c00071(j))
void s00280(int u, char d, ErrMsg& e)
{
    Frame f(280, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(299);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = -S(6, [&](I b) { return c048(b, j, r) * 0.01f * c157(r) * c071(j); }); });
    });
}
// C00300(j,r) = -SUM(b in 6: c00048(b,j,r) 0.01 c00157(r))
void s00281(int u, char d, ErrMsg& e)
{
    Frame f(281, d);
    auto c048 = f.v<3>(48); auto c157 = f.v<1>(157); auto x = f.v<2>(300);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = -S(6, [&](I b) { return c048(b, j, r) * 0.01f * c157(r); }); });
    });
}
// C00301(a,j,r) = c00048(a,j,r) 0.01 c00157(r) c00076(j)
//                 - SUM(b in 6: c00048(b,j,r) 0.01 c00157(r) (c00076(j) - c00071(j)) c00075(a,j,r))
void s00282(int u, char d, ErrMsg& e)
{
    Frame f(282, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto c157 = f.v<1>(157); auto x = f.v<3>(301);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, 6, [&](I r, I j, I a) {
            x(a, j, r) = c048(a, j, r) * 0.01f * c157(r) * c076(j) - S(6, [&](I b) {
                             return c048(b, j, r) * 0.01f * c157(r) * (c076(j) - c071(j)) * c075(a, j, r);
                         });
        });
    });
}
// C00302(r) = -SUM(k in 7: SUM(b in 6: -c00048(b,k,r) 0.01 c00157(r)))
void s00283(int u, char d, ErrMsg& e)
{
    Frame f(283, d);
    auto c048 = f.v<3>(48); auto c157 = f.v<1>(157); auto x = f.v<1>(302);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -S(7, [&](I k) { return Sneg(6, [&](I b) { return c048(b, k, r) * 0.01f * c157(r); }); });
        });
    });
}

// ---- C00303 to C00345 ------------------------------------------------------

// C00303(j,r) = -SUM(b in 6: c00048(b,j,r) 0.01 c00157(r) (c00071(j) - 1))
void s00284(int u, char d, ErrMsg& e)
{
    Frame f(284, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(303);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = -S(6, [&](I b) { return c048(b, j, r) * 0.01f * c157(r) * (c071(j) - 1.0f); });
        });
    });
}
// C00304(r) = -SUM(k in 7: SUM(b in 6: c00048(b,k,r) 0.01 c00157(r) (c00071(k) - 1)))
void s00285(int u, char d, ErrMsg& e)
{
    Frame f(285, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<1>(304);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -S(7, [&](I k) {
                return S(6, [&](I b) { return c048(b, k, r) * 0.01f * c157(r) * (c071(k) - 1.0f); });
            });
        });
    });
}
// C00305(a,r) = -SUM(k in 7: SUM(b in 6: -c00048(b,k,r) 0.01 c00157(r) (c00076(k) - c00071(k)) c00075(a,k,r)))
//               - SUM(k in 7: (c00076(k) - 1) (c00048(a,k,r) 0.01 c00157(r)))
void s00286(int u, char d, ErrMsg& e)
{
    Frame f(286, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto c157 = f.v<1>(157); auto x = f.v<2>(305);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            const float twice = S(7, [&](I k) {
                return Sneg(6, [&](I b) { return c048(b, k, r) * 0.01f * c157(r) * (c076(k) - c071(k)) * c075(a, k, r); });
            });
            const float single = S(7, [&](I k) { return (c076(k) - 1.0f) * (c048(a, k, r) * 0.01f * c157(r)); });
            x(a, r) = -twice - single;
        });
    });
}
// C00306(j,r) = -SUM(b in 6: -c00048(b,j,r) 0.01 c00157(r) ((c00076(j) - c00071(j)) C00264(j,r) - (c00076(j) - 1)))
void s00287(int u, char d, ErrMsg& e)
{
    Frame f(287, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157);
    auto c264 = f.v<2>(264); auto x = f.v<2>(306);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = -Sneg(6, [&](I b) {
                return c048(b, j, r) * 0.01f * c157(r) * ((c076(j) - c071(j)) * c264(j, r) - (c076(j) - 1.0f));
            });
        });
    });
}
// C00307(r) = -SUM(k in 7: SUM(b in 6: -c00048(b,k,r) 0.01 c00157(r) ((c00076(k) - c00071(k)) C00264(k,r) - (c00076(k) - 1))))
void s00288(int u, char d, ErrMsg& e)
{
    Frame f(288, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157);
    auto c264 = f.v<2>(264); auto x = f.v<1>(307);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -S(7, [&](I k) {
                return Sneg(6, [&](I b) {
                    return c048(b, k, r) * 0.01f * c157(r) * ((c076(k) - c071(k)) * c264(k, r) - (c076(k) - 1.0f));
                });
            });
        });
    });
}
// C00308(a,j,r) = -SUM(b in 6: -c00048(b,j,r) 0.01 c00157(r) (c00076(j) - c00071(j)) c00075(a,j,r))
//                 - c00048(a,j,r) 0.01 c00157(r) (c00076(j) - 1)
void s00289(int u, char d, ErrMsg& e)
{
    Frame f(289, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto c157 = f.v<1>(157); auto x = f.v<3>(308);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, 6, [&](I r, I j, I a) {
            x(a, j, r) = -Sneg(6, [&](I b) {
                             return c048(b, j, r) * 0.01f * c157(r) * (c076(j) - c071(j)) * c075(a, j, r);
                         }) -
                         c048(a, j, r) * 0.01f * c157(r) * (c076(j) - 1.0f);
        });
    });
}
// C00309(a,r) = -SUM(k in 7: -c00048(a,k,r) 0.01 c00157(r))
void s00290(int u, char d, ErrMsg& e)
{
    Frame f(290, d);
    auto c048 = f.v<3>(48); auto c157 = f.v<1>(157); auto x = f.v<2>(309);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) { x(a, r) = -Sneg(7, [&](I k) { return c048(a, k, r) * 0.01f * c157(r); }); });
    });
}
// C00310(a,r) = -SUM(k in 7: (c00071(k) - 1) (c00048(a,k,r) 0.01 c00157(r)))
void s00291(int u, char d, ErrMsg& e)
{
    Frame f(291, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(310);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            x(a, r) = -S(7, [&](I k) { return (c071(k) - 1.0f) * (c048(a, k, r) * 0.01f * c157(r)); });
        });
    });
}
// C00311(e,a,r) = -SUM(k in 7: -(c00076(k) - c00071(k)) (c00048(e,k,r) 0.01 c00157(r)) c00075(a,k,r))
void s00292(int u, char d, ErrMsg& e)
{
    Frame f(292, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto c157 = f.v<1>(157); auto x = f.v<3>(311);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, 6, [&](I r, I a, I el) {
            x(el, a, r) = -Sneg(7, [&](I k) {
                return (c076(k) - c071(k)) * (c048(el, k, r) * 0.01f * c157(r)) * c075(a, k, r);
            });
        });
    });
}
// C00312(a,r) = -SUM(k in 7: (c00076(k) - 1) (c00048(a,k,r) 0.01 c00157(r)))
void s00293(int u, char d, ErrMsg& e)
{
    Frame f(293, d);
    auto c048 = f.v<3>(48); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157); auto x = f.v<2>(312);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            x(a, r) = -S(7, [&](I k) { return (c076(k) - 1.0f) * (c048(a, k, r) * 0.01f * c157(r)); });
        });
    });
}
// C00313(a,r) = -SUM(k in 7: -((c00076(k) - c00071(k)) C00264(k,r) - (c00076(k) - 1)) (c00048(a,k,r) 0.01 c00157(r)))
void s00294(int u, char d, ErrMsg& e)
{
    Frame f(294, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157);
    auto c264 = f.v<2>(264); auto x = f.v<2>(313);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            x(a, r) = -Sneg(7, [&](I k) {
                return ((c076(k) - c071(k)) * c264(k, r) - (c076(k) - 1.0f)) * (c048(a, k, r) * 0.01f * c157(r));
            });
        });
    });
}
// C00314(j,r) = SUM(b in 6: -c00157(r) 0.01 c00048(b,j,r) (c00071(j) - 1)) + C00259(j,r)
void s00295(int u, char d, ErrMsg& e)
{
    Frame f(295, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c259 = f.v<2>(259);
    auto x = f.v<2>(314);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, j, r) * (c071(j) - 1.0f); }) + c259(j, r);
        });
    });
}
// C00315(r) = SUM(k in 7: SUM(b in 6: -c00157(r) 0.01 c00048(b,k,r) (c00071(k) - 1))) + C00260(r)
void s00296(int u, char d, ErrMsg& e)
{
    Frame f(296, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c260 = f.v<1>(260);
    auto x = f.v<1>(315);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                       return Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, k, r) * (c071(k) - 1.0f); });
                   }) +
                   c260(r);
        });
    });
}
// C00316(j,r) = SUM(b in 6: -c00157(r) 0.01 c00048(b,j,r) (c00071(j) - 1))
void s00297(int u, char d, ErrMsg& e)
{
    Frame f(297, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(316);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, j, r) * (c071(j) - 1.0f); });
        });
    });
}
// C00317(r) = SUM(k in 7: SUM(b in 6: -c00157(r) 0.01 c00048(b,k,r) (c00071(k) - 1)))
void s00298(int u, char d, ErrMsg& e)
{
    Frame f(298, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<1>(317);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                return Sneg(6, [&](I b) { return c157(r) * 0.01f * c048(b, k, r) * (c071(k) - 1.0f); });
            });
        });
    });
}
// C00318(a,r) = SUM(k in 7: -(c00076(k) - 1) (c00157(r) 0.01 c00048(a,k,r)))
//               + SUM(k in 7: SUM(b in 6: c00157(r) 0.01 c00048(b,k,r) (c00076(k) - c00071(k)) c00075(a,k,r)))
void s00299(int u, char d, ErrMsg& e)
{
    Frame f(299, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto c157 = f.v<1>(157); auto x = f.v<2>(318);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            const float single = Sneg(7, [&](I k) { return (c076(k) - 1.0f) * (c157(r) * 0.01f * c048(a, k, r)); });
            const float twice = S(7, [&](I k) {
                return S(6, [&](I b) { return c157(r) * 0.01f * c048(b, k, r) * (c076(k) - c071(k)) * c075(a, k, r); });
            });
            x(a, r) = single + twice;
        });
    });
}
// C00319(j,r) = SUM(b in 6: c00157(r) 0.01 c00048(b,j,r) ((c00076(j) - c00071(j)) C00264(j,r) - (c00076(j) - 1)))
void s00300(int u, char d, ErrMsg& e)
{
    Frame f(300, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157);
    auto c264 = f.v<2>(264); auto x = f.v<2>(319);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = S(6, [&](I b) {
                return c157(r) * 0.01f * c048(b, j, r) * ((c076(j) - c071(j)) * c264(j, r) - (c076(j) - 1.0f));
            });
        });
    });
}
// C00320(r) = SUM(k in 7: SUM(b in 6: c00157(r) 0.01 c00048(b,k,r) ((c00076(k) - c00071(k)) C00264(k,r) - (c00076(k) - 1))))
void s00301(int u, char d, ErrMsg& e)
{
    Frame f(301, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157);
    auto c264 = f.v<2>(264); auto x = f.v<1>(320);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                return S(6, [&](I b) {
                    return c157(r) * 0.01f * c048(b, k, r) * ((c076(k) - c071(k)) * c264(k, r) - (c076(k) - 1.0f));
                });
            });
        });
    });
}
// C00321(a,j,r) = SUM(b in 6: c00157(r) 0.01 c00048(b,j,r) (c00076(j) - c00071(j)) c00075(a,j,r))
//                 - c00157(r) 0.01 c00048(a,j,r) (c00076(j) - 1)
void s00302(int u, char d, ErrMsg& e)
{
    Frame f(302, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto c157 = f.v<1>(157); auto x = f.v<3>(321);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, 6, [&](I r, I j, I a) {
            x(a, j, r) = S(6, [&](I b) {
                             return c157(r) * 0.01f * c048(b, j, r) * (c076(j) - c071(j)) * c075(a, j, r);
                         }) -
                         c157(r) * 0.01f * c048(a, j, r) * (c076(j) - 1.0f);
        });
    });
}
// C00322(a,r) = -((SUM(k in 7: -c00048(a,k,r)) - c00050(map7(map5(a)),r)) (c00157(r) 0.01))
void s00303(int u, char d, ErrMsg& e)
{
    Frame f(303, d);
    auto c048 = f.v<3>(48); auto c050 = f.v<2>(50); auto c157 = f.v<1>(157); auto x = f.v<2>(322);
    auto m5 = f.map(5); auto m7 = f.map(7);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            x(a, r) = -((Sneg(7, [&](I k) { return c048(a, k, r); }) - c050(m7(m5(a)), r)) * (c157(r) * 0.01f));
        });
    });
}
// C00323(a,r) = -(SUM(k in 7: (c00071(k) - 1) c00048(a,k,r)) (c00157(r) 0.01))
void s00304(int u, char d, ErrMsg& e)
{
    Frame f(304, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(323);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            x(a, r) = -(S(7, [&](I k) { return (c071(k) - 1.0f) * c048(a, k, r); }) * (c157(r) * 0.01f));
        });
    });
}
// C00324(e,a,r) = -(SUM(k in 7: -(c00076(k) - c00071(k)) c00048(e,k,r) c00075(a,k,r)) (c00157(r) 0.01))
void s00305(int u, char d, ErrMsg& e)
{
    Frame f(305, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76);
    auto c157 = f.v<1>(157); auto x = f.v<3>(324);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, 6, [&](I r, I a, I el) {
            x(el, a, r) = -(Sneg(7, [&](I k) { return (c076(k) - c071(k)) * c048(el, k, r) * c075(a, k, r); }) *
                            (c157(r) * 0.01f));
        });
    });
}
// C00325(a,r) = -(SUM(k in 7: (c00076(k) - 1) c00048(a,k,r)) (c00157(r) 0.01))
void s00306(int u, char d, ErrMsg& e)
{
    Frame f(306, d);
    auto c048 = f.v<3>(48); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157); auto x = f.v<2>(325);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            x(a, r) = -(S(7, [&](I k) { return (c076(k) - 1.0f) * c048(a, k, r); }) * (c157(r) * 0.01f));
        });
    });
}
// C00326(a,r) = -(SUM(k in 7: -((c00076(k) - c00071(k)) C00264(k,r) - (c00076(k) - 1)) c00048(a,k,r)) (c00157(r) 0.01))
void s00307(int u, char d, ErrMsg& e)
{
    Frame f(307, d);
    auto c048 = f.v<3>(48); auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c157 = f.v<1>(157);
    auto c264 = f.v<2>(264); auto x = f.v<2>(326);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, [&](I r, I a) {
            x(a, r) = -(Sneg(7, [&](I k) {
                            return ((c076(k) - c071(k)) * c264(k, r) - (c076(k) - 1.0f)) * c048(a, k, r);
                        }) *
                        (c157(r) * 0.01f));
        });
    });
}

namespace {

// C00327 to C00334: the result at position m of subset `sub` (11 or 10,
// whose small set has the same number), c00170 and c00171 read at m*, the
// sum over the positions q of subset 13 at q*, c00171 only at w.  Each q
// applies two terms to the running total, the first then the second.

// -SUM(q in 13: (c00071(q*) - 1) c00170(m*,q*,r) - (c00071(q*) - 1) c00171(m*,q*,r,w))
void c71Pair(I routine, I sub, I written, int u, char d, ErrMsg& e)
{
    Frame f(routine, d);
    auto c071 = f.v<1>(71); auto c170 = f.v<3>(170); auto c171 = f.v<4>(171); auto x = f.v<2>(written);
    auto ms = f.map(sub); auto m13 = f.map(13); f.fixedFrom(18);
    f.run(u, e, [&](Divisions&) {
        L(1, sub, [&](I r, I m) {
            x(m, r) = -Sx(13, [&](float& t, I q) {
                const I qs = m13(q);
                t = t + (c071(qs) - 1.0f) * c170(ms(m), qs, r);
                t = t - (c071(qs) - 1.0f) * c171(ms(m), qs, r, f.w);
            });
        });
    });
}
// -SUM(q in 13: -(c00076(q*) - c00071(q*)) c00170(m*,q*,r) c00075(a,q*,r)
//               + c00075(a,q*,r) ((c00076(q*) - c00071(q*)) c00171(m*,q*,r,w))), element (m,a,r)
void c75Pair(I routine, I sub, I written, int u, char d, ErrMsg& e)
{
    Frame f(routine, d);
    auto c071 = f.v<1>(71); auto c075 = f.v<3>(75); auto c076 = f.v<1>(76); auto c170 = f.v<3>(170);
    auto c171 = f.v<4>(171); auto x = f.v<3>(written); auto ms = f.map(sub); auto m13 = f.map(13); f.fixedFrom(18);
    f.run(u, e, [&](Divisions&) {
        L(1, 6, sub, [&](I r, I a, I m) {
            x(m, a, r) = -Sx(13, [&](float& t, I q) {
                const I qs = m13(q);
                t = t - (c076(qs) - c071(qs)) * c170(ms(m), qs, r) * c075(a, qs, r);
                t = t + c075(a, qs, r) * ((c076(qs) - c071(qs)) * c171(ms(m), qs, r, f.w));
            });
        });
    });
}
// -SUM(q in 13: (c00076(q*) - 1) c00170(m*,q*,r) - (c00076(q*) - 1) c00171(m*,q*,r,w))
void c76Pair(I routine, I sub, I written, int u, char d, ErrMsg& e)
{
    Frame f(routine, d);
    auto c076 = f.v<1>(76); auto c170 = f.v<3>(170); auto c171 = f.v<4>(171); auto x = f.v<2>(written);
    auto ms = f.map(sub); auto m13 = f.map(13); f.fixedFrom(18);
    f.run(u, e, [&](Divisions&) {
        L(1, sub, [&](I r, I m) {
            x(m, r) = -Sx(13, [&](float& t, I q) {
                const I qs = m13(q);
                t = t + (c076(qs) - 1.0f) * c170(ms(m), qs, r);
                t = t - (c076(qs) - 1.0f) * c171(ms(m), qs, r, f.w);
            });
        });
    });
}
// -SUM(q in 13: -dq c00170(m*,q*,r) + dq c00171(m*,q*,r,w)),
//   dq = (c00076(q*) - c00071(q*)) C00264(q*,r) - (c00076(q*) - 1)
void c264Pair(I routine, I sub, I written, int u, char d, ErrMsg& e)
{
    Frame f(routine, d);
    auto c071 = f.v<1>(71); auto c076 = f.v<1>(76); auto c170 = f.v<3>(170); auto c171 = f.v<4>(171);
    auto c264 = f.v<2>(264); auto x = f.v<2>(written); auto ms = f.map(sub); auto m13 = f.map(13); f.fixedFrom(18);
    f.run(u, e, [&](Divisions&) {
        L(1, sub, [&](I r, I m) {
            x(m, r) = -Sx(13, [&](float& t, I q) {
                const I qs = m13(q);
                const float dq = (c076(qs) - c071(qs)) * c264(qs, r) - (c076(qs) - 1.0f);
                t = t - dq * c170(ms(m), qs, r);
                t = t + dq * c171(ms(m), qs, r, f.w);
            });
        });
    });
}

}  // namespace

void s00308(int u, char d, ErrMsg& e) { c71Pair(308, 11, 327, u, d, e); }    // C00327(m,r), m in 11
void s00309(int u, char d, ErrMsg& e) { c75Pair(309, 11, 328, u, d, e); }    // C00328(m,a,r), m in 11
void s00310(int u, char d, ErrMsg& e) { c76Pair(310, 11, 329, u, d, e); }    // C00329(m,r), m in 11
void s00311(int u, char d, ErrMsg& e) { c264Pair(311, 11, 330, u, d, e); }   // C00330(m,r), m in 11
void s00312(int u, char d, ErrMsg& e) { c71Pair(312, 10, 331, u, d, e); }    // C00331(m,r), m in 10
void s00313(int u, char d, ErrMsg& e) { c75Pair(313, 10, 332, u, d, e); }    // C00332(m,a,r), m in 10
void s00314(int u, char d, ErrMsg& e) { c76Pair(314, 10, 333, u, d, e); }    // C00333(m,r), m in 10
void s00315(int u, char d, ErrMsg& e) { c264Pair(315, 10, 334, u, d, e); }   // C00334(m,r), m in 10

// C00335(i,r) = -SUM(s in 1: c00052(i,r,s))
void s00316(int u, char d, ErrMsg& e)
{
    Frame f(316, d);
    auto c052 = f.v<3>(52); auto x = f.v<2>(335);
    f.run(u, e, [&](Divisions&) { L(1, 2, [&](I r, I i) { x(i, r) = -S(1, [&](I s) { return c052(i, r, s); }); }); });
}
// C00336(i,r) = -SUM(s in 1: -c00028(i,r,s) - c00052(i,r,s))
void s00317(int u, char d, ErrMsg& e)
{
    Frame f(317, d);
    auto c028 = f.v<3>(28); auto c052 = f.v<3>(52); auto x = f.v<2>(336);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = -Sx(1, [&](float& t, I s) {
                t = t - c028(i, r, s);
                t = t - c052(i, r, s);
            });
        });
    });
}
// C00337(i,r) = -SUM(s in 1: c00027(i,r,s))
void s00318(int u, char d, ErrMsg& e)
{
    Frame f(318, d);
    auto c027 = f.v<3>(27); auto x = f.v<2>(337);
    f.run(u, e, [&](Divisions&) { L(1, 2, [&](I r, I i) { x(i, r) = -S(1, [&](I s) { return c027(i, r, s); }); }); });
}
// C00338(i,r) = -SUM(s in 1: -c00027(i,r,s))
void s00319(int u, char d, ErrMsg& e)
{
    Frame f(319, d);
    auto c027 = f.v<3>(27); auto x = f.v<2>(338);
    f.run(u, e, [&](Divisions&) { L(1, 2, [&](I r, I i) { x(i, r) = -Sneg(1, [&](I s) { return c027(i, r, s); }); }); });
}
// C00339(i,r) = SUM(s in 1: -c00027(i,r,s)) + (1 - c00063(i,r)) C00175(i,r)
void s00320(int u, char d, ErrMsg& e)
{
    Frame f(320, d);
    auto c027 = f.v<3>(27); auto c063 = f.v<2>(63); auto c175 = f.v<2>(175); auto x = f.v<2>(339);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = Sneg(1, [&](I s) { return c027(i, r, s); }) + (1.0f - c063(i, r)) * c175(i, r);
        });
    });
}
// C00340(i,r) = SUM(s in 1: c00027(i,r,s))
void s00321(int u, char d, ErrMsg& e)
{
    Frame f(321, d);
    auto c027 = f.v<3>(27); auto x = f.v<2>(340);
    f.run(u, e, [&](Divisions&) { L(1, 2, [&](I r, I i) { x(i, r) = S(1, [&](I s) { return c027(i, r, s); }); }); });
}
// C00341(i,r) = SUM(s in 1: -c00027(i,r,s)) - (1 - c00063(i,r)) c00034(i,r)
void s00322(int u, char d, ErrMsg& e)
{
    Frame f(322, d);
    auto c027 = f.v<3>(27); auto c034 = f.v<2>(34); auto c063 = f.v<2>(63); auto x = f.v<2>(341);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = Sneg(1, [&](I s) { return c027(i, r, s); }) - (1.0f - c063(i, r)) * c034(i, r);
        });
    });
}
// C00342(m,r) = -(SUM(s in 1: c00027(map1(m),r,s)) + c00029(m,r)), m in 3
void s00323(int u, char d, ErrMsg& e)
{
    Frame f(323, d);
    auto c027 = f.v<3>(27); auto c029 = f.v<2>(29); auto x = f.v<2>(342); auto m1 = f.map(1);
    f.run(u, e, [&](Divisions&) {
        L(1, 3, [&](I r, I m) { x(m, r) = -(S(1, [&](I s) { return c027(m1(m), r, s); }) + c029(m, r)); });
    });
}
// C00343(m,r) = -SUM(s in 1: -c00027(map1(m),r,s)), m in 3
void s00324(int u, char d, ErrMsg& e)
{
    Frame f(324, d);
    auto c027 = f.v<3>(27); auto x = f.v<2>(343); auto m1 = f.map(1);
    f.run(u, e, [&](Divisions&) {
        L(1, 3, [&](I r, I m) { x(m, r) = -Sneg(1, [&](I s) { return c027(m1(m), r, s); }); });
    });
}
// C00344(m,r) = -SUM(s in 1: c00027(map2(m),r,s)), m in 4
void s00325(int u, char d, ErrMsg& e)
{
    Frame f(325, d);
    auto c027 = f.v<3>(27); auto x = f.v<2>(344); auto m2 = f.map(2);
    f.run(u, e, [&](Divisions&) {
        L(1, 4, [&](I r, I m) { x(m, r) = -S(1, [&](I s) { return c027(m2(m), r, s); }); });
    });
}
// C00345(m,r) = -SUM(s in 1: -c00027(map2(m),r,s)), m in 4
void s00326(int u, char d, ErrMsg& e)
{
    Frame f(326, d);
    auto c027 = f.v<3>(27); auto x = f.v<2>(345); auto m2 = f.map(2);
    f.run(u, e, [&](Divisions&) {
        L(1, 4, [&](I r, I m) { x(m, r) = -Sneg(1, [&](I s) { return c027(m2(m), r, s); }); });
    });
}

// ---- C00346 to C00390 ------------------------------------------------------

// C00346(i,r) = SUM(s in 1: -c00157(r) 0.01 c00027(i,r,s)) + C00241(i,r)
void s00327(int u, char d, ErrMsg& e)
{
    Frame f(327, d);
    auto c027 = f.v<3>(27); auto c157 = f.v<1>(157); auto c241 = f.v<2>(241); auto x = f.v<2>(346);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) { x(i, r) = Sneg(1, [&](I s) { return c157(r) * 0.01f * c027(i, r, s); }) + c241(i, r); });
    });
}
// C00347(i,r) = SUM(s in 1: c00157(r) 0.01 c00027(i,r,s))
void s00328(int u, char d, ErrMsg& e)
{
    Frame f(328, d);
    auto c027 = f.v<3>(27); auto c157 = f.v<1>(157); auto x = f.v<2>(347);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) { x(i, r) = S(1, [&](I s) { return c157(r) * 0.01f * c027(i, r, s); }); });
    });
}
// C00348(i,r) = -(SUM(s in 1: c00027(i,r,s)) (c00157(r) 0.01))
void s00329(int u, char d, ErrMsg& e)
{
    Frame f(329, d);
    auto c027 = f.v<3>(27); auto c157 = f.v<1>(157); auto x = f.v<2>(348);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) { x(i, r) = -(S(1, [&](I s) { return c027(i, r, s); }) * (c157(r) * 0.01f)); });
    });
}
// C00349(i,r) = -(SUM(s in 1: -c00027(i,r,s)) (c00157(r) 0.01))
void s00330(int u, char d, ErrMsg& e)
{
    Frame f(330, d);
    auto c027 = f.v<3>(27); auto c157 = f.v<1>(157); auto x = f.v<2>(349);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) { x(i, r) = -(Sneg(1, [&](I s) { return c027(i, r, s); }) * (c157(r) * 0.01f)); });
    });
}
// C00350(r) = -(0.01 c00157(r) (A + B - C - D)), A = SUM(a in 3: -c00029(a,r)),
//   B = SUM(s in 1: SUM(i in 2: -c00027(i,r,s))), C = SUM(s in 1: SUM(i in 2: -c00027(i,s,r))),
//   D = SUM(a in 3: -c00158(a,r))
void s00331(int u, char d, ErrMsg& e)
{
    Frame f(331, d);
    auto c027 = f.v<3>(27); auto c029 = f.v<2>(29); auto c157 = f.v<1>(157); auto c158 = f.v<2>(158);
    auto x = f.v<1>(350);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            const float A = Sneg(3, [&](I a) { return c029(a, r); });
            const float B = S(1, [&](I s) { return Sneg(2, [&](I i) { return c027(i, r, s); }); });
            const float C = S(1, [&](I s) { return Sneg(2, [&](I i) { return c027(i, s, r); }); });
            const float D = Sneg(3, [&](I a) { return c158(a, r); });
            x(r) = -(0.01f * c157(r) * (A + B - C - D));
        });
    });
}
// C00351(m,r) = -(SUM(s in 1: c00164(map1(m),r,s)) + c00165(m,r)), m in 3
void s00332(int u, char d, ErrMsg& e)
{
    Frame f(332, d);
    auto c164 = f.v<3>(164); auto c165 = f.v<2>(165); auto x = f.v<2>(351); auto m1 = f.map(1);
    f.run(u, e, [&](Divisions&) {
        L(1, 3, [&](I r, I m) { x(m, r) = -(S(1, [&](I s) { return c164(m1(m), r, s); }) + c165(m, r)); });
    });
}
// C00352(m,r) = -SUM(s in 1: -c00164(map1(m),r,s)), m in 3
void s00333(int u, char d, ErrMsg& e)
{
    Frame f(333, d);
    auto c164 = f.v<3>(164); auto x = f.v<2>(352); auto m1 = f.map(1);
    f.run(u, e, [&](Divisions&) {
        L(1, 3, [&](I r, I m) { x(m, r) = -Sneg(1, [&](I s) { return c164(m1(m), r, s); }); });
    });
}
// C00353(m,r) = -SUM(s in 1: c00164(map2(m),r,s)), m in 4
void s00334(int u, char d, ErrMsg& e)
{
    Frame f(334, d);
    auto c164 = f.v<3>(164); auto x = f.v<2>(353); auto m2 = f.map(2);
    f.run(u, e, [&](Divisions&) {
        L(1, 4, [&](I r, I m) { x(m, r) = -S(1, [&](I s) { return c164(m2(m), r, s); }); });
    });
}
// C00354(m,r) = -SUM(s in 1: -c00164(map2(m),r,s)), m in 4
void s00335(int u, char d, ErrMsg& e)
{
    Frame f(335, d);
    auto c164 = f.v<3>(164); auto x = f.v<2>(354); auto m2 = f.map(2);
    f.run(u, e, [&](Divisions&) {
        L(1, 4, [&](I r, I m) { x(m, r) = -Sneg(1, [&](I s) { return c164(m2(m), r, s); }); });
    });
}
// C00355(i,r) = -SUM(s in 1: c00083(i,s,r))
void s00336(int u, char d, ErrMsg& e)
{
    Frame f(336, d);
    auto c083 = f.v<3>(83); auto x = f.v<2>(355);
    f.run(u, e, [&](Divisions&) { L(1, 2, [&](I r, I i) { x(i, r) = -S(1, [&](I s) { return c083(i, s, r); }); }); });
}
// C00356(a) = SUM(r in 1: SUM(s in 1: SUM(i in 2: c00091(a,i,s,r)))), loop a in 3
void s00337(int u, char d, ErrMsg& e)
{
    Frame f(337, d);
    auto c091 = f.v<4>(91); auto x = f.v<1>(356);
    f.run(u, e, [&](Divisions&) {
        L(3, [&](I a) {
            x(a) = S(1, [&](I r) { return S(1, [&](I s) { return S(2, [&](I i) { return c091(a, i, s, r); }); }); });
        });
    });
}
// C00357(a,i) = SUM(r in 1: SUM(s in 1: c00091(a,i,s,r))), loops i in 2, a in 3
void s00338(int u, char d, ErrMsg& e)
{
    Frame f(338, d);
    auto c091 = f.v<4>(91); auto x = f.v<2>(357);
    f.run(u, e, [&](Divisions&) {
        L(2, 3, [&](I i, I a) {
            x(a, i) = S(1, [&](I r) { return S(1, [&](I s) { return c091(a, i, s, r); }); });
        });
    });
}
// C00358(a,r) = SUM(s in 1: SUM(i in 2: c00091(a,i,r,s)))
void s00339(int u, char d, ErrMsg& e)
{
    Frame f(339, d);
    auto c091 = f.v<4>(91); auto x = f.v<2>(358);
    f.run(u, e, [&](Divisions&) {
        L(1, 3, [&](I r, I a) {
            x(a, r) = S(1, [&](I s) { return S(2, [&](I i) { return c091(a, i, r, s); }); });
        });
    });
}
// C00359(a,r) = SUM(s in 1: SUM(i in 2: c00091(a,i,s,r)))
void s00340(int u, char d, ErrMsg& e)
{
    Frame f(340, d);
    auto c091 = f.v<4>(91); auto x = f.v<2>(359);
    f.run(u, e, [&](Divisions&) {
        L(1, 3, [&](I r, I a) {
            x(a, r) = S(1, [&](I s) { return S(2, [&](I i) { return c091(a, i, s, r); }); });
        });
    });
}
// C00360(i,s,r) = SUM(a in 3: c00097(i,s,r) c00094(a,i,s,r))
void s00341(int u, char d, ErrMsg& e)
{
    Frame f(341, d);
    auto c094 = f.v<4>(94); auto c097 = f.v<3>(97); auto x = f.v<3>(360);
    f.run(u, e, [&](Divisions&) {
        L(1, 1, 2, [&](I r, I s, I i) {
            x(i, s, r) = S(3, [&](I a) { return c097(i, s, r) * c094(a, i, s, r); });
        });
    });
}
// C00361(a,r) = SUM(s in 1: SUM(i in 2: -c00157(r) 0.01 c00085(a,i,s,r)))
void s00342(int u, char d, ErrMsg& e)
{
    Frame f(342, d);
    auto c085 = f.v<4>(85); auto c157 = f.v<1>(157); auto x = f.v<2>(361);
    f.run(u, e, [&](Divisions&) {
        L(1, 3, [&](I r, I a) {
            x(a, r) = S(1, [&](I s) { return Sneg(2, [&](I i) { return c157(r) * 0.01f * c085(a, i, s, r); }); });
        });
    });
}
// C00362(i,r) = SUM(s in 1: SUM(a in 3: -c00157(r) 0.01 c00085(a,i,s,r)))
void s00343(int u, char d, ErrMsg& e)
{
    Frame f(343, d);
    auto c085 = f.v<4>(85); auto c157 = f.v<1>(157); auto x = f.v<2>(362);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = S(1, [&](I s) { return Sneg(3, [&](I a) { return c157(r) * 0.01f * c085(a, i, s, r); }); });
        });
    });
}
// C00363(s,r) = SUM(i in 2: SUM(a in 3: -c00157(r) 0.01 c00085(a,i,s,r)))
void s00344(int u, char d, ErrMsg& e)
{
    Frame f(344, d);
    auto c085 = f.v<4>(85); auto c157 = f.v<1>(157); auto x = f.v<2>(363);
    f.run(u, e, [&](Divisions&) {
        L(1, 1, [&](I r, I s) {
            x(s, r) = S(2, [&](I i) { return Sneg(3, [&](I a) { return c157(r) * 0.01f * c085(a, i, s, r); }); });
        });
    });
}
// C00364(r) = SUM(s in 1: SUM(i in 2: SUM(a in 3: -c00157(r) 0.01 c00085(a,i,s,r))))
void s00345(int u, char d, ErrMsg& e)
{
    Frame f(345, d);
    auto c085 = f.v<4>(85); auto c157 = f.v<1>(157); auto x = f.v<1>(364);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(1, [&](I s) {
                return S(2, [&](I i) { return Sneg(3, [&](I a) { return c157(r) * 0.01f * c085(a, i, s, r); }); });
            });
        });
    });
}
// C00365(a,r) = -(SUM(s in 1: SUM(i in 2: c00085(a,i,s,r))) (c00157(r) 0.01))
void s00346(int u, char d, ErrMsg& e)
{
    Frame f(346, d);
    auto c085 = f.v<4>(85); auto c157 = f.v<1>(157); auto x = f.v<2>(365);
    f.run(u, e, [&](Divisions&) {
        L(1, 3, [&](I r, I a) {
            x(a, r) = -(S(1, [&](I s) { return S(2, [&](I i) { return c085(a, i, s, r); }); }) * (c157(r) * 0.01f));
        });
    });
}
// C00366(i,r) = -(SUM(s in 1: SUM(a in 3: c00085(a,i,s,r))) (c00157(r) 0.01))
void s00347(int u, char d, ErrMsg& e)
{
    Frame f(347, d);
    auto c085 = f.v<4>(85); auto c157 = f.v<1>(157); auto x = f.v<2>(366);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = -(S(1, [&](I s) { return S(3, [&](I a) { return c085(a, i, s, r); }); }) * (c157(r) * 0.01f));
        });
    });
}
// C00367(s,r) = -(SUM(i in 2: SUM(a in 3: c00085(a,i,s,r))) (c00157(r) 0.01))
void s00348(int u, char d, ErrMsg& e)
{
    Frame f(348, d);
    auto c085 = f.v<4>(85); auto c157 = f.v<1>(157); auto x = f.v<2>(367);
    f.run(u, e, [&](Divisions&) {
        L(1, 1, [&](I r, I s) {
            x(s, r) = -(S(2, [&](I i) { return S(3, [&](I a) { return c085(a, i, s, r); }); }) * (c157(r) * 0.01f));
        });
    });
}
// C00368(r) = -(SUM(s in 1: SUM(i in 2: SUM(a in 3: c00085(a,i,s,r)))) (c00157(r) 0.01))
void s00349(int u, char d, ErrMsg& e)
{
    Frame f(349, d);
    auto c085 = f.v<4>(85); auto c157 = f.v<1>(157); auto x = f.v<1>(368);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -(S(1, [&](I s) {
                         return S(2, [&](I i) { return S(3, [&](I a) { return c085(a, i, s, r); }); });
                     }) *
                     (c157(r) * 0.01f));
        });
    });
}

namespace {

// The products of a first factor (c00083, c00054 or c00026) with C00097
// and C00094 or with C00360.  `minus` subtracts each term from its running
// total, `negate` flips the sign of the finished value.

// x(a,i,r) = [-]SUM(s in 1: [-]first(i,s,r) c00097(i,s,r) c00094(a,i,s,r)), loops r, i, a
void perAIR(I routine, I first, I written, bool minus, bool negate, int u, char d, ErrMsg& e)
{
    Frame f(routine, d);
    auto c1 = f.v<3>(first); auto c094 = f.v<4>(94); auto c097 = f.v<3>(97); auto x = f.v<3>(written);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, 3, [&](I r, I i, I a) {
            const auto t = [&](I s) { return c1(i, s, r) * c097(i, s, r) * c094(a, i, s, r); };
            const float v = minus ? Sneg(1, t) : S(1, t);
            x(a, i, r) = negate ? -v : v;
        });
    });
}
// x(a,r) = [-]SUM(s in 1: [-]SUM(i in 2: first(i,s,r) c00097(i,s,r) c00094(a,i,s,r))), loops r, a
void perAR(I routine, I first, I written, bool minus, bool negate, int u, char d, ErrMsg& e)
{
    Frame f(routine, d);
    auto c1 = f.v<3>(first); auto c094 = f.v<4>(94); auto c097 = f.v<3>(97); auto x = f.v<2>(written);
    f.run(u, e, [&](Divisions&) {
        L(1, 3, [&](I r, I a) {
            const float v = S(1, [&](I s) {
                const auto t = [&](I i) { return c1(i, s, r) * c097(i, s, r) * c094(a, i, s, r); };
                return minus ? Sneg(2, t) : S(2, t);
            });
            x(a, r) = negate ? -v : v;
        });
    });
}
// x(i,r) = [-]SUM(s in 1: [-]first(i,s,r) C00360(i,s,r)), loops r, i
void with360IR(I routine, I first, I written, bool minus, bool negate, int u, char d, ErrMsg& e)
{
    Frame f(routine, d);
    auto c1 = f.v<3>(first); auto c360 = f.v<3>(360); auto x = f.v<2>(written);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            const auto t = [&](I s) { return c1(i, s, r) * c360(i, s, r); };
            const float v = minus ? Sneg(1, t) : S(1, t);
            x(i, r) = negate ? -v : v;
        });
    });
}
// x(s,r) = [-]SUM(i in 2: -first(i,s,r) C00360(i,s,r)), loops r, s
void with360SR(I routine, I first, I written, bool negate, int u, char d, ErrMsg& e)
{
    Frame f(routine, d);
    auto c1 = f.v<3>(first); auto c360 = f.v<3>(360); auto x = f.v<2>(written);
    f.run(u, e, [&](Divisions&) {
        L(1, 1, [&](I r, I s) {
            const float v = Sneg(2, [&](I i) { return c1(i, s, r) * c360(i, s, r); });
            x(s, r) = negate ? -v : v;
        });
    });
}
// x(r) = [-]SUM(s in 1: SUM(i in 2: -first(i,s,r) C00360(i,s,r))), loop r
void with360R(I routine, I first, I written, bool negate, int u, char d, ErrMsg& e)
{
    Frame f(routine, d);
    auto c1 = f.v<3>(first); auto c360 = f.v<3>(360); auto x = f.v<1>(written);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            const float v = S(1, [&](I s) { return Sneg(2, [&](I i) { return c1(i, s, r) * c360(i, s, r); }); });
            x(r) = negate ? -v : v;
        });
    });
}

constexpr bool kAdd = false, kSubtract = true;   // each term added to / subtracted from the total
constexpr bool kKeep = false, kNegate = true;    // the finished value kept / negated

}  // namespace

// C00369(a,i,r) = SUM(s in 1: c00083(i,s,r) c00097(i,s,r) c00094(a,i,s,r))
void s00350(int u, char d, ErrMsg& e) { perAIR(350, 83, 369, kAdd, kKeep, u, d, e); }
// C00370(i,r) = SUM(s in 1: c00083(i,s,r) C00360(i,s,r))
void s00351(int u, char d, ErrMsg& e) { with360IR(351, 83, 370, kAdd, kKeep, u, d, e); }
// C00371(a,i,r) = SUM(s in 1: -c00083(i,s,r) c00097(i,s,r) c00094(a,i,s,r))
void s00352(int u, char d, ErrMsg& e) { perAIR(352, 83, 371, kSubtract, kKeep, u, d, e); }
// C00372(i,r) = -SUM(s in 1: c00025(i,s,r))
void s00353(int u, char d, ErrMsg& e)
{
    Frame f(353, d);
    auto c025 = f.v<3>(25); auto x = f.v<2>(372);
    f.run(u, e, [&](Divisions&) { L(1, 2, [&](I r, I i) { x(i, r) = -S(1, [&](I s) { return c025(i, s, r); }); }); });
}
// C00373(a,r) = -SUM(s in 1: SUM(i in 2: -c00054(i,s,r) c00097(i,s,r) c00094(a,i,s,r)))
void s00354(int u, char d, ErrMsg& e) { perAR(354, 54, 373, kSubtract, kNegate, u, d, e); }
// C00374(i,r) = -SUM(s in 1: -c00054(i,s,r) C00360(i,s,r))
void s00355(int u, char d, ErrMsg& e) { with360IR(355, 54, 374, kSubtract, kNegate, u, d, e); }
// C00375(s,r) = -SUM(i in 2: -c00054(i,s,r) C00360(i,s,r))
void s00356(int u, char d, ErrMsg& e) { with360SR(356, 54, 375, kNegate, u, d, e); }
// C00376(r) = -SUM(s in 1: SUM(i in 2: -c00054(i,s,r) C00360(i,s,r)))
void s00357(int u, char d, ErrMsg& e) { with360R(357, 54, 376, kNegate, u, d, e); }
// C00377(a,r) = -SUM(s in 1: SUM(i in 2: c00054(i,s,r) c00097(i,s,r) c00094(a,i,s,r)))
void s00358(int u, char d, ErrMsg& e) { perAR(358, 54, 377, kAdd, kNegate, u, d, e); }
// C00378(a,r) = -SUM(s in 1: SUM(i in 2: -c00026(i,s,r) c00097(i,s,r) c00094(a,i,s,r)))
void s00359(int u, char d, ErrMsg& e) { perAR(359, 26, 378, kSubtract, kNegate, u, d, e); }
// C00379(i,r) = -SUM(s in 1: -c00026(i,s,r) C00360(i,s,r))
void s00360(int u, char d, ErrMsg& e) { with360IR(360, 26, 379, kSubtract, kNegate, u, d, e); }
// C00380(s,r) = -SUM(i in 2: -c00026(i,s,r) C00360(i,s,r))
void s00361(int u, char d, ErrMsg& e) { with360SR(361, 26, 380, kNegate, u, d, e); }
// C00381(r) = -SUM(s in 1: SUM(i in 2: -c00026(i,s,r) C00360(i,s,r)))
void s00362(int u, char d, ErrMsg& e) { with360R(362, 26, 381, kNegate, u, d, e); }
// C00382(a,r) = -SUM(s in 1: SUM(i in 2: c00026(i,s,r) c00097(i,s,r) c00094(a,i,s,r)))
void s00363(int u, char d, ErrMsg& e) { perAR(363, 26, 382, kAdd, kNegate, u, d, e); }
// C00383(a,r) = SUM(s in 1: SUM(i in 2: -c00026(i,s,r) c00097(i,s,r) c00094(a,i,s,r)))
void s00364(int u, char d, ErrMsg& e) { perAR(364, 26, 383, kSubtract, kKeep, u, d, e); }
// C00384(i,r) = SUM(s in 1: -c00026(i,s,r) C00360(i,s,r))
void s00365(int u, char d, ErrMsg& e) { with360IR(365, 26, 384, kSubtract, kKeep, u, d, e); }
// C00385(s,r) = SUM(i in 2: -c00026(i,s,r) C00360(i,s,r))
void s00366(int u, char d, ErrMsg& e) { with360SR(366, 26, 385, kKeep, u, d, e); }
// C00386(r) = SUM(s in 1: SUM(i in 2: -c00026(i,s,r) C00360(i,s,r)))
void s00367(int u, char d, ErrMsg& e) { with360R(367, 26, 386, kKeep, u, d, e); }
// C00387(a,r) = SUM(s in 1: SUM(i in 2: c00026(i,s,r) c00097(i,s,r) c00094(a,i,s,r)))
void s00368(int u, char d, ErrMsg& e) { perAR(368, 26, 387, kAdd, kKeep, u, d, e); }
// C00388(a,i,r) = -SUM(s in 1: -c00026(i,s,r) c00097(i,s,r) c00094(a,i,s,r))
void s00369(int u, char d, ErrMsg& e) { perAIR(369, 26, 388, kSubtract, kNegate, u, d, e); }
// C00389(i,r) = -SUM(s in 1: -c00026(i,s,r) C00360(i,s,r))
void s00370(int u, char d, ErrMsg& e) { with360IR(370, 26, 389, kSubtract, kNegate, u, d, e); }
// C00390(a,i,r) = -SUM(s in 1: c00026(i,s,r) c00097(i,s,r) c00094(a,i,s,r))
void s00371(int u, char d, ErrMsg& e) { perAIR(371, 26, 390, kAdd, kNegate, u, d, e); }

}  // namespace tessaly
